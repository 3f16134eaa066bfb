#include "framework/automation/webdriver.h"

#include <array>
#include <vector>

namespace ostrel::framework::webdriver {

namespace {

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
    return "const A = window.__OSTREL_AUTOMATION__;\n"
           "if (!A) return JSON.stringify({ error: \"no such window\", message: "
           "\"the automation bridge is not loaded in this page\" });\n"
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
    if (!request.is_object() || !request.contains(key) || !request[key].is_string())
        return nullptr;
    return &request[key];
}

}  // namespace

bool host_is_loopback(std::string_view host) {
    std::string_view name = host;
    if (!name.empty() && name.front() == '[') {
        std::size_t close = name.find(']');
        if (close == std::string_view::npos)
            return false;
        std::string_view rest = name.substr(close + 1);
        if (!rest.empty() && rest.front() != ':')
            return false;
        name = name.substr(0, close + 1);
    } else if (std::size_t colon = name.find(':'); colon != std::string_view::npos) {
        name = name.substr(0, colon);
    }
    return name == "127.0.0.1" || name == "localhost" || name == "[::1]";
}

std::optional<Route> match_route(std::string_view method, std::string_view path) {
    const std::vector<std::string_view> p = split_path(path);
    const bool get = method == "GET", post = method == "POST", del = method == "DELETE";
    auto route = [&](RouteKind kind, std::string_view session = {}, std::string_view element = {}) {
        return std::optional<Route>(Route{kind, std::string(session), std::string(element)});
    };
    if (p.size() == 1 && p[0] == "status" && get)
        return route(RouteKind::Status);
    if (p.size() == 2 && p[0] == "ostrel" && p[1] == "eval" && post)
        return route(RouteKind::Evaluate);
    if (p.empty() || p[0] != "session")
        return std::nullopt;
    if (p.size() == 1)
        return post ? route(RouteKind::NewSession) : std::nullopt;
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
        if (what == "screenshot" && get)
            return route(RouteKind::Screenshot, s);
        if (what == "element" && post)
            return route(RouteKind::FindElement, s);
        if (what == "elements" && post)
            return route(RouteKind::FindElements, s);
        return std::nullopt;
    }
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
    return Answer{
        status_of(error),
        nlohmann::json{{"value", {{"error", error}, {"message", message}, {"stacktrace", ""}}}}};
}

std::variant<PageJob, Answer> page_job(const Route& route, const nlohmann::json& request,
                                       long script_timeout_ms) {
    nlohmann::json args = nlohmann::json::object();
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
            args["many"] = many ? "1" : "";
            return PageJob{wrapped("return A.find(elementId, using, selector, many === \"1\");"),
                           args};
        }
        case RouteKind::ExecuteSync:
        case RouteKind::ExecuteAsync: {
            const nlohmann::json* script = string_member(request, "script");
            if (!script || !request.contains("args") || !request["args"].is_array())
                return failure("invalid argument", "the request needs \"script\" and \"args\"");
            args["argsJson"] = request["args"].dump();
            args["timeoutMs"] = std::to_string(script_timeout_ms);
            const std::string code = script->get<std::string>();
            if (route.kind == RouteKind::ExecuteSync)
                return PageJob{wrapped("const args = A.fromWire(JSON.parse(argsJson));\n"
                                       "return await (async function () {\n" +
                                       code + "\n}).apply(window, args);"),
                               args};
            return PageJob{
                wrapped("const args = A.fromWire(JSON.parse(argsJson));\n"
                        "return await new Promise((resolve, reject) => {\n"
                        "  const timer = setTimeout(() => reject(A.error(\"script timeout\",\n"
                        "    \"the script did not call back in time\")), Number(timeoutMs));\n"
                        "  const done = (value) => { clearTimeout(timer); resolve(value); };\n"
                        "  try {\n"
                        "    (function () {\n" +
                        code +
                        "\n    }).apply(window, [...args, done]);\n"
                        "  } catch (e) { clearTimeout(timer); reject(e); }\n"
                        "});"),
                args};
        }
        case RouteKind::Evaluate: {
            const nlohmann::json* script = string_member(request, "script");
            if (!script)
                return failure("invalid argument", "the request needs a string \"script\"");
            return PageJob{wrapped("return (\n" + script->get<std::string>() + "\n);"), args};
        }
        default:
            return failure("unknown error", "the route does not run in the page");
    }
}

Answer answer_from_page(std::string_view json_text) {
    nlohmann::json reply = nlohmann::json::parse(json_text, nullptr, false);
    if (!reply.is_object())
        return failure("javascript error", "the page gave no readable result");
    if (reply.contains("error"))
        return failure(reply.value("error", "javascript error"), reply.value("message", ""));
    return success(reply.value("value", nlohmann::json()));
}

}  // namespace ostrel::framework::webdriver
