#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

namespace ostrel::framework::webdriver {

// The W3C key of an element reference.
inline constexpr const char* kElementKey = "element-6066-11e4-a52e-4f735466cecf";

// Whether a Host header names exactly this endpoint: a loopback name and `port`
// ("127.0.0.1:4445", "localhost:4445", "[::1]:4445"). Anything else may be a page elsewhere
// that a name lookup pointed here.
bool host_names_endpoint(std::string_view host, std::uint16_t port);

// The same for the host and port of the request's target as the server read it (an
// absolute target "http://evil.example/status" names its own); a port of -1 is none.
bool target_names_endpoint(std::string_view uri_host, int uri_port, std::uint16_t port);

// A Content-Length value: decimal digits only, at most 19 (so it fits); absent for anything
// else ("-1", " 5", "5, 5", "99999999999999999999").
std::optional<std::uint64_t> read_content_length(std::string_view text);

// What a request asks for.
enum class RouteKind {
    Status,
    NewSession,
    DeleteSession,
    GetTimeouts,
    SetTimeouts,
    Title,
    Url,
    Refresh,
    WindowRect,
    Screenshot,
    ExecuteSync,
    ExecuteAsync,
    FindElement,
    FindElements,
    FindElementFrom,
    FindElementsFrom,
    Click,
    ElementText,
    SendKeys,
};

struct Route {
    RouteKind kind;
    std::string session_id;  // empty for routes without a session
    std::string element_id;  // for element routes
};

// Matches method and path (decoded, so any bytes); absent for an unknown route.
std::optional<Route> match_route(std::string_view method, std::string_view path);

// The session's time limits in milliseconds; a script limit of null waits for ever.
struct Timeouts {
    std::optional<std::uint64_t> script = 30000;
    std::uint64_t page_load = 300000;
    std::uint64_t implicit = 0;
};
nlohmann::json to_json(const Timeouts& timeouts);

// Applies a "set timeouts" body: every known key an integer 0..2^53-1 (the script limit may
// be null), else an "invalid argument" answer and nothing changed.
std::optional<struct Answer> set_timeouts(const nlohmann::json& request, Timeouts& timeouts);

// An HTTP answer: status and the JSON body {"value": ...}.
struct Answer {
    unsigned status = 200;
    nlohmann::json body;
};

Answer success(nlohmann::json value);
// A W3C error ("no such element", "invalid argument", ...) with its HTTP status.
Answer failure(std::string_view error, std::string_view message);

// The page-side function body that carries out a route that needs the page, run with the
// named arguments of `page_arguments`; it resolves with the JSON text of {"value"} or
// {"error","message"}. Absent for routes the native side answers itself; an error answer
// when the request body is unusable.
struct PageJob {
    std::string body;
    nlohmann::json arguments;  // names and string values passed to the function
};
std::variant<PageJob, Answer> page_job(const Route& route, const nlohmann::json& request,
                                       const Timeouts& timeouts);

// Turns the page's JSON text into the answer; an error name that is not one of the
// standard's is a "javascript error".
Answer answer_from_page(std::string_view json_text);

// Whether the page's JSON text says the page has no automation bridge yet: the page that
// runs the job is not (yet) the program's own, as just after start.
bool page_lacks_bridge(std::string_view json_text);

}  // namespace ostrel::framework::webdriver
