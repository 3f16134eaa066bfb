/*
 * Turns one admitted request into an answer or main-thread work, keeping the open session and its
 * timeouts between requests. handle checks the route, the body, the session and the element in
 * turn. answer_here serves the session and timeout routes from the handler's state. The other
 * routes become a page job, or bare work for the routes that need no script.
 */
#include "framework/automation/request_handler.h"

#include "input/json_input.h"
#include "input/utf8.h"

namespace ostrel::framework::webdriver {

RequestHandler::RequestHandler(std::string browser_version,
                               std::function<std::string()> new_session_id)
    : browser_version_(std::move(browser_version)), new_session_id_(std::move(new_session_id)) {}

std::variant<Answer, MainThreadWork> RequestHandler::handle(std::string_view method,
                                                            std::string_view path,
                                                            std::string_view body) {
    std::optional<Route> route = match_route(method, path);
    if (!route) {
        // Errors quote the method and path readably whatever their bytes.
        return failure("unknown command",
                       input::decode_lossy(method) + " " + input::decode_lossy(path));
    }

    // An empty body counts as an empty object, so GET routes and POSTs without a body pass. The
    // body is read before the session check, so an unreadable body is reported as invalid argument
    // even when the session is wrong.
    nlohmann::json request = nlohmann::json::object();
    try {
        if (!body.empty())
            request = input::parse_json(body);
    } catch (const input::JsonInputError& e) {
        return failure("invalid argument", std::string("the body is not JSON: ") + e.what());
    }

    // Only routes that name a session are checked here. split_path drops empty parts, so such an
    // id is never empty, and while no session is open every one of them fails.
    if (!route->session_id.empty() && route->session_id != session_)
        return failure("invalid session id",
                       "no session " + input::decode_lossy(route->session_id));
    if (!input::is_valid_utf8(route->element_id))
        return failure("no such element", "no element " + input::decode_lossy(route->element_id));
    if (auto answer = answer_here(*route, request))
        return *answer;

    MainThreadWork work{route->kind, {}, timeouts_.page_load};
    // These three routes run no page script; page_job would answer them with unknown error.
    if (route->kind != RouteKind::Screenshot && route->kind != RouteKind::WindowRect &&
        route->kind != RouteKind::Refresh) {
        auto page = page_job(*route, request, timeouts_);
        if (auto* answer = std::get_if<Answer>(&page))
            return std::move(*answer);
        work.page = std::get<PageJob>(std::move(page));
    }
    return work;
}

// The routes the server thread answers itself.
std::optional<Answer> RequestHandler::answer_here(const Route& route,
                                                  const nlohmann::json& request) {
    switch (route.kind) {
        // The endpoint is ready only while no session is open, since it serves one session at a
        // time.
        case RouteKind::Status:
            return success({{"ready", session_.empty()},
                            {"message", session_.empty() ? "ready" : "a session is open"}});
        case RouteKind::NewSession: {
            if (!session_.empty())
                return failure("session not created", "a session is already open");
            session_ = new_session_id_();
            // A new session starts from the defaults: script 30000 ms, page load 300000 ms,
            // implicit 0.
            timeouts_ = {};
            nlohmann::json capabilities = {
                {"browserName", "ostrel"},
                {"browserVersion", browser_version_},
                {"platformName", "linux"},
                {"timeouts", to_json(timeouts_)},
            };
            return success({{"sessionId", session_}, {"capabilities", capabilities}});
        }
        case RouteKind::DeleteSession:
            session_.clear();
            return success(nullptr);
        case RouteKind::GetTimeouts:
            return success(to_json(timeouts_));
        case RouteKind::SetTimeouts:
            if (auto refused = set_timeouts(request, timeouts_))
                return refused;
            return success(nullptr);
        default:
            return std::nullopt;
    }
}

}  // namespace ostrel::framework::webdriver
