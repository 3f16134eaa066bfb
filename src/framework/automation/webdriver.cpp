/*
 * Implements the endpoint's protocol rules apart from its server. The Host header and the request
 * target are checked against the loopback endpoint, and Content-Length is read. Method and path
 * map to a Route, page routes get a JavaScript body, and answers are shaped. A page job is route
 * code inside wrapped, which always resolves with JSON text; answer_from_page and
 * page_lacks_bridge read that text back. failure takes its HTTP status from the error name, and
 * timeouts change only through set_timeouts.
 */
#include "framework/automation/webdriver.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "input/json_input.h"

namespace ostrel::framework::webdriver {

namespace {

// Splits on '/' and drops empty parts, so "/session//abc/url/" gives session, abc and url, and an
// empty path gives none. The loop runs up to start == size so that the last part, which has no
// slash after it, is kept.
std::vector<std::string_view> split_path(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The standard's error names that the page half may report.
bool is_standard_error(std::string_view error) {
    static constexpr std::array<std::string_view, 7> kNames{
        "invalid argument",        "javascript error", "no such element",          "no such window",
        "stale element reference", "script timeout",   "element not interactable",
    };
    // Any other name the page reports becomes javascript error in answer_from_page.
    return std::find(kNames.begin(), kNames.end(), error) != kNames.end();
}

unsigned status_of(std::string_view error) {
    static constexpr std::array<std::pair<std::string_view, unsigned>, 9> kStatus{{
        {"invalid argument", 400},
        {"element not interactable", 400},
        {"invalid session id", 404},
        {"no such element", 404},
        {"stale element reference", 404},
        {"unknown command", 404},
        {"no such window", 404},
        {"unknown method", 405},
        {"session not created", 500},
    }};
    for (const auto& [name, status] : kStatus)
        if (name == error)
            return status;
    return 500;  // javascript error, script timeout, unknown error
}

// The page's automation helper (the bridge's page half) wraps every job.
std::string wrapped(const std::string& route_code) {
    // Route code runs inside an async arrow function, so it may await, and what it returns is the
    // job's value. The text itself uses await, so the caller must run it as an async function
    // body. Both outcomes pass through the helper, toWire or failure, and come back as JSON text.
    // bridgeMissing is the flag that page_lacks_bridge looks for.
    return "const A = window.__OSTREL_AUTOMATION__;\n"
           "if (!A) return JSON.stringify({ error: \"no such window\", message: "
           "\"the automation bridge is not loaded in this page\", bridgeMissing: true });\n"
           "try {\n"
           "  const value = await (async () => {\n" +
           route_code +
           "\n  })();\n"
           "  return JSON.stringify({ value: A.toWire(value) });\n"
           "} catch (e) {\n"
           "  return JSON.stringify(A.failure(e));\n"
           "}\n";
}

const nlohmann::json* string_member(const nlohmann::json& request, const char* key) {
    // The pointer refers into `request` and is valid only while `request` is. A missing member, a
    // non-string member or a request that is not an object gives null.
    if (!request.is_object() || !request.contains(key) || !request[key].is_string())
        return nullptr;
    return &request[key];
}

// The standard's timeout: a JSON number without fraction from 0 to 2^53-1.
std::optional<std::uint64_t> timeout_value(const nlohmann::json& value) {
    constexpr std::uint64_t kMax = (std::uint64_t{1} << 53) - 1;
    // nlohmann reads an integer without a minus sign as unsigned, so negative integers fail both
    // tests and end absent. 2^53 itself is refused.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() <= kMax)
        return value.get<std::uint64_t>();
    if (value.is_number_float()) {
        const double ms = value.get<double>();
        // A float counts when it is whole and in range: 1500.0 gives 1500, while 1500.5 and -1.0
        // are refused.
        if (ms >= 0 && ms <= static_cast<double>(kMax) && ms == std::floor(ms))
            return static_cast<std::uint64_t>(ms);
    }
    return std::nullopt;
}

}  // namespace

bool host_names_endpoint(std::string_view host, std::uint16_t port) {
    // The match is exact and case-sensitive, and the port is required. For port 4445,
    // "localhost:4445" passes, but "localhost" and "LOCALHOST:4445" do not.
    const std::string suffix = ":" + std::to_string(port);
    for (std::string_view name : {"127.0.0.1", "localhost", "[::1]"})
        if (host == std::string(name) + suffix)
            return true;
    return false;
}

bool target_names_endpoint(std::string_view uri_host, int uri_port, std::uint16_t port) {
    if (uri_port < 0)
        return false;
    // The server gives an IPv6 target host without brackets, so a colon marks it and the brackets
    // are put back: "::1" with port 4445 becomes "[::1]:4445".
    const bool ipv6 = uri_host.find(':') != std::string_view::npos;
    const std::string authority =
        (ipv6 ? "[" + std::string(uri_host) + "]" : std::string(uri_host)) + ":" +
        std::to_string(uri_port);
    return host_names_endpoint(authority, port);
}

std::optional<std::uint64_t> read_content_length(std::string_view text) {
    if (text.empty() || text.size() > 19)  // 19 digits never overflow 64 bits
        return std::nullopt;
    std::uint64_t length = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        // Leading zeros are accepted: "007" gives 7.
        length = length * 10 + std::uint64_t(c - '0');
    }
    return length;
}

std::optional<Route> match_route(std::string_view method, std::string_view path) {
    const std::vector<std::string_view> p = split_path(path);
    // Methods are compared exactly. A known path with another method is also absent, so it is
    // answered like an unknown path.
    const bool get = method == "GET", post = method == "POST", del = method == "DELETE";
    auto route = [&](RouteKind kind, std::string_view session = {}, std::string_view element = {}) {
        return std::optional<Route>(Route{kind, std::string(session), std::string(element)});
    };
    if (p.size() == 1 && p[0] == "status" && get)
        return route(RouteKind::Status);
    if (p.empty() || p[0] != "session")
        return std::nullopt;
    if (p.size() == 1)
        return post ? route(RouteKind::NewSession) : std::nullopt;
    // Any non-empty second part is taken as the session id here; handle compares it with the open
    // session.
    const std::string_view s = p[1];
    if (p.size() == 2)
        return del ? route(RouteKind::DeleteSession, s) : std::nullopt;
    const std::string_view what = p[2];
    if (p.size() == 3) {
        if (what == "timeouts" && (get || post))
            return route(get ? RouteKind::GetTimeouts : RouteKind::SetTimeouts, s);
        if (what == "title" && get)
            return route(RouteKind::Title, s);
        if (what == "url" && get)
            return route(RouteKind::Url, s);
        if (what == "refresh" && post)
            return route(RouteKind::Refresh, s);
        if (what == "screenshot" && get)
            return route(RouteKind::Screenshot, s);
        if (what == "element" && post)
            return route(RouteKind::FindElement, s);
        if (what == "elements" && post)
            return route(RouteKind::FindElements, s);
        return std::nullopt;
    }
    // Any other last part after execute falls through to the later checks, which do not match, so
    // the route ends absent.
    if (p.size() == 4 && what == "execute" && post) {
        if (p[3] == "sync")
            return route(RouteKind::ExecuteSync, s);
        if (p[3] == "async")
            return route(RouteKind::ExecuteAsync, s);
    }
    if (p.size() == 4 && what == "window" && p[3] == "rect" && get)
        return route(RouteKind::WindowRect, s);
    if (p.size() == 5 && what == "element") {
        const std::string_view e = p[3], action = p[4];
        if (action == "click" && post)
            return route(RouteKind::Click, s, e);
        if (action == "text" && get)
            return route(RouteKind::ElementText, s, e);
        if (action == "value" && post)
            return route(RouteKind::SendKeys, s, e);
        if (action == "element" && post)
            return route(RouteKind::FindElementFrom, s, e);
        if (action == "elements" && post)
            return route(RouteKind::FindElementsFrom, s, e);
    }
    return std::nullopt;
}

Answer success(nlohmann::json value) {
    return Answer{200, nlohmann::json{{"value", std::move(value)}}};
}

Answer failure(std::string_view error, std::string_view message) {
    // The HTTP status comes from status_of, which gives 500 for names it does not list; stacktrace
    // is always empty.
    return Answer{
        status_of(error),
        nlohmann::json{{"value", {{"error", error}, {"message", message}, {"stacktrace", ""}}}}};
}

std::variant<PageJob, Answer> page_job(const Route& route, const nlohmann::json& request,
                                       const Timeouts& timeouts) {
    nlohmann::json args = nlohmann::json::object();
    // Every job gets elementId, empty for routes without an element, so the page function always
    // has that name bound.
    args["elementId"] = route.element_id;
    switch (route.kind) {
        case RouteKind::Title:
            return PageJob{wrapped("return document.title;"), args};
        case RouteKind::Url:
            return PageJob{wrapped("return location.href;"), args};
        case RouteKind::ElementText:
            return PageJob{wrapped("return A.get(elementId).innerText;"), args};
        case RouteKind::Click:
            return PageJob{wrapped("return A.click(elementId);"), args};
        case RouteKind::SendKeys: {
            const nlohmann::json* text = string_member(request, "text");
            if (!text)
                return failure("invalid argument", "the request needs a string \"text\"");
            args["text"] = *text;
            return PageJob{wrapped("return A.type(elementId, text);"), args};
        }
        case RouteKind::FindElement:
        case RouteKind::FindElements:
        case RouteKind::FindElementFrom:
        case RouteKind::FindElementsFrom: {
            const nlohmann::json* using_ = string_member(request, "using");
            const nlohmann::json* value = string_member(request, "value");
            if (!using_ || !value)
                return failure("invalid argument", "the request needs \"using\" and \"value\"");
            args["using"] = *using_;
            args["selector"] = *value;
            const bool many =
                route.kind == RouteKind::FindElements || route.kind == RouteKind::FindElementsFrom;
            // Arguments are passed as strings, so the flag is "1" or empty, and the page code
            // compares it with "1".
            args["many"] = many ? "1" : "";
            return PageJob{wrapped("return A.find(elementId, using, selector, many === \"1\");"),
                           args};
        }
        case RouteKind::ExecuteSync:
        case RouteKind::ExecuteAsync: {
            const nlohmann::json* script = string_member(request, "script");
            if (!script || !request.contains("args") || !request["args"].is_array())
                return failure("invalid argument", "the request needs \"script\" and \"args\"");
            // The args list crosses as JSON text and is rebuilt in the page by A.fromWire. An
            // empty timeoutMs stands for a null script limit, and the page then sets no timer.
            args["argsJson"] = request["args"].dump();
            args["timeoutMs"] = timeouts.script ? std::to_string(*timeouts.script) : "";
            // A synchronous script runs as an async function, so a returned value, a thrown error
            // or a returned promise all reach done or failed. An asynchronous script gets done as
            // its last argument and ends when it calls it; a synchronous throw from it reaches the
            // surrounding catch.
            const std::string code = script->get<std::string>();
            // Both kinds end at the script timeout: a synchronous script may return a promise
            // that never settles, and the client would wait for it for ever.
            const std::string run =
                route.kind == RouteKind::ExecuteSync
                    ? "    (async function () {\n" + code +
                          "\n    }).apply(window, args).then(done, failed);\n"
                    : "    (function () {\n" + code + "\n    }).apply(window, [...args, done]);\n";
            return PageJob{
                wrapped("const args = A.fromWire(JSON.parse(argsJson));\n"
                        "return await new Promise((resolve, reject) => {\n"
                        // A timer's delay is a signed 32-bit number: longer ones would
                        // fire at once.
                        "  const timer = timeoutMs === \"\" ? undefined : setTimeout(() =>\n"
                        "    reject(A.error(\"script timeout\", \"the script did not finish "
                        "in time\")), Math.min(Number(timeoutMs), 2147483647));\n"
                        "  const done = (value) => { clearTimeout(timer); resolve(value); };\n"
                        "  const failed = (e) => { clearTimeout(timer); reject(e); };\n"
                        "  try {\n" +
                        run +
                        "  } catch (e) { failed(e); }\n"
                        "});"),
                args};
        }
        default:
            // The session, status and timeout routes, Refresh, WindowRect and Screenshot land
            // here. handle never passes them on, and any caller that does gets unknown error with
            // status 500.
            return failure("unknown error", "the route does not run in the page");
    }
}

Answer answer_from_page(std::string_view json_text) {
    nlohmann::json reply;
    // Text that is not JSON, or JSON that is not an object, is reported as javascript error with
    // status 500.
    try {
        reply = input::parse_json(json_text);
    } catch (const input::JsonInputError& e) {
        return failure("javascript error",
                       std::string("the page's result is unreadable: ") + e.what());
    }
    if (!reply.is_object())
        return failure("javascript error", "the page gave no readable result");
    // An error member wins over any value. A message that is not a string is kept as its JSON
    // text: {"error": "no such element", "message": 42} gives no such element, 404, with the
    // message "42". An error of 5 or "oops" becomes javascript error.
    if (const auto error = reply.find("error"); error != reply.end()) {
        const auto message = reply.find("message");
        const std::string text = message == reply.end() ? ""
                                 : message->is_string() ? message->get<std::string>()
                                                        : message->dump();
        const bool named = error->is_string() && is_standard_error(error->get<std::string>());
        return failure(named ? error->get<std::string>() : "javascript error", text);
    }
    const auto value = reply.find("value");
    return success(value == reply.end() ? nlohmann::json() : *value);
}

bool page_lacks_bridge(std::string_view json_text) {
    try {
        const nlohmann::json reply = input::parse_json(json_text);
        // For a reply that is not an object, the iterator is set to end. Only an object whose
        // bridgeMissing equals true counts, and unreadable text counts as no.
        const auto missing = reply.is_object() ? reply.find("bridgeMissing") : reply.end();
        return missing != reply.end() && *missing == true;
    } catch (const input::JsonInputError&) {
        return false;
    }
}

nlohmann::json to_json(const Timeouts& timeouts) {
    return {{"script", timeouts.script ? nlohmann::json(*timeouts.script) : nlohmann::json()},
            {"pageLoad", timeouts.page_load},
            {"implicit", timeouts.implicit}};
}

std::optional<Answer> set_timeouts(const nlohmann::json& request, Timeouts& timeouts) {
    if (!request.is_object())
        return failure("invalid argument", "the timeouts must be an object");
    // Changes go to a copy that replaces `timeouts` only after every key has passed. {"script":
    // null, "pageLoad": -1} clears the script limit on the copy, then fails on pageLoad and leaves
    // the session's limits as they were.
    Timeouts set = timeouts;
    for (const auto& [key, value] : request.items()) {
        if (key != "script" && key != "pageLoad" && key != "implicit")
            continue;  // the standard ignores other keys
        // Only the script limit may be null; a null pageLoad or implicit fails in timeout_value.
        if (key == "script" && value.is_null()) {
            set.script.reset();
            continue;
        }
        const std::optional<std::uint64_t> ms = timeout_value(value);
        if (!ms)
            return failure("invalid argument",
                           "the timeout \"" + key + "\" must be an integer from 0 to 2^53-1");
        if (key == "script")
            set.script = *ms;
        else
            (key == "pageLoad" ? set.page_load : set.implicit) = *ms;
    }
    timeouts = set;
    return std::nullopt;
}

}  // namespace ostrel::framework::webdriver
