/*
 * Tests the WebDriver endpoint's request handling without a server: which Host values and targets
 * count as the endpoint itself, how Content-Length is read, which routes exist and what they
 * capture, how script requests and page results become W3C answers, the limits on timeouts, and
 * the request handler's one session.
 */
#include <gtest/gtest.h>

#include "framework/automation/request_handler.h"
#include "framework/automation/webdriver.h"

using namespace ostrel::framework::webdriver;

TEST(WebDriverTest, OnlyTheEndpointsOwnHostAndPortAreServed) {
    // A Host must be a loopback name followed by exactly the endpoint's port.
    for (const char* host : {"127.0.0.1:4445", "localhost:4445", "[::1]:4445"})
        EXPECT_TRUE(host_names_endpoint(host, 4445)) << host;
    // Refused: a missing port, another port, a different or longer host name, text after the port,
    // a leading "+" or zero, and an address that only starts with a loopback name.
    for (const char* host :
         {"", "127.0.0.1", "localhost", "[::1]", "localhost:1", "localhost:44450",
          "localhost:4445 ", "localhost:80@evil.example", "localhost:4445@evil.example",
          "example.com:4445", "127.0.0.1.example.com:4445", "localhost.evil:4445", "10.0.0.1:4445",
          "[::1]x:4445", "[::2]:4445", "evil.com:127.0.0.1:4445", "localhost:+4445",
          "localhost:04445"})
        EXPECT_FALSE(host_names_endpoint(host, 4445)) << host;

    struct Target {
        const char* host;
        int port;
        bool served;
    };
    const Target targets[] = {
        {"127.0.0.1", 4445, true},   {"localhost", 4445, true},     {"::1", 4445, true},
        {"evil.example", 80, false}, {"evil.example", 4445, false}, {"127.0.0.1", -1, false},
        {"127.0.0.1", 80, false},
    };
    // A target is served only when it is a loopback name on the endpoint's own port; a port of -1
    // is refused.
    for (const Target& t : targets)
        EXPECT_EQ(target_names_endpoint(t.host, t.port, 4445), t.served) << t.host << ":" << t.port;
}

TEST(WebDriverTest, AContentLengthIsPlainDigits) {
    EXPECT_EQ(read_content_length("0"), 0u);
    EXPECT_EQ(read_content_length("17"), 17u);
    // 9999999999999999999 still fits in 64 bits; 18446744073709551616 is 2^64 and does not, so it
    // is refused below.
    EXPECT_EQ(read_content_length("9999999999999999999"), 9999999999999999999u);
    for (const char* text : {"", "-1", " 5", "5 ", "+5", "5, 5", "0x10", "1e3",
                             "99999999999999999999", "18446744073709551616"})
        EXPECT_EQ(read_content_length(text), std::nullopt) << text;
}

TEST(WebDriverTest, RoutesAClientNeeds) {
    struct Case {
        const char* method;
        const char* path;
        RouteKind kind;
        const char* session;
        const char* element;
    };
    const Case cases[] = {
        {"GET", "/status", RouteKind::Status, "", ""},
        {"POST", "/session", RouteKind::NewSession, "", ""},
        {"DELETE", "/session/s1", RouteKind::DeleteSession, "s1", ""},
        {"POST", "/session/s1/execute/sync", RouteKind::ExecuteSync, "s1", ""},
        {"POST", "/session/s1/execute/async", RouteKind::ExecuteAsync, "s1", ""},
        {"POST", "/session/s1/element", RouteKind::FindElement, "s1", ""},
        {"POST", "/session/s1/elements", RouteKind::FindElements, "s1", ""},
        {"POST", "/session/s1/element/e2/elements", RouteKind::FindElementsFrom, "s1", "e2"},
        {"POST", "/session/s1/element/e2/click", RouteKind::Click, "s1", "e2"},
        {"GET", "/session/s1/element/e2/text", RouteKind::ElementText, "s1", "e2"},
        {"POST", "/session/s1/element/e2/value", RouteKind::SendKeys, "s1", "e2"},
        {"GET", "/session/s1/title", RouteKind::Title, "s1", ""},
        {"POST", "/session/s1/refresh", RouteKind::Refresh, "s1", ""},
        {"GET", "/session/s1/screenshot", RouteKind::Screenshot, "s1", ""},
        {"GET", "/session/s1/window/rect", RouteKind::WindowRect, "s1", ""},
    };
    for (const Case& c : cases) {
        // The captured session and element ids come from the path segments that follow "session"
        // and "element".
        auto route = match_route(c.method, c.path);
        ASSERT_TRUE(route) << c.method << ' ' << c.path;
        EXPECT_EQ(route->kind, c.kind) << c.path;
        EXPECT_EQ(route->session_id, c.session) << c.path;
        EXPECT_EQ(route->element_id, c.element) << c.path;
    }
    // A route is matched on both method and path, so a known path with the wrong method is
    // refused.
    EXPECT_FALSE(match_route("GET", "/session"));
    EXPECT_FALSE(match_route("POST", "/session/s1/title"));
    EXPECT_FALSE(match_route("GET", "/session/s1/element/e2/attribute/x"));
    EXPECT_FALSE(match_route("POST", "/ostrel/eval"));  // page script runs only in a session
}

TEST(WebDriverTest, ScriptRequestsNeedTheirMembers) {
    const Route execute{RouteKind::ExecuteSync, "s1", ""};
    // A script without "args" is refused with 400 and "invalid argument" instead of becoming a
    // page job.
    auto missing = page_job(execute, {{"script", "return 1"}}, Timeouts{});
    ASSERT_TRUE(std::holds_alternative<Answer>(missing));
    EXPECT_EQ(std::get<Answer>(missing).status, 400u);
    EXPECT_EQ(std::get<Answer>(missing).body["value"]["error"], "invalid argument");

    auto job = page_job(execute, {{"script", "return arguments[0]"}, {"args", {7}}}, Timeouts{});
    ASSERT_TRUE(std::holds_alternative<PageJob>(job));
    // The arguments reach the page as JSON text under argsJson, and the script text is part of the
    // job's body.
    EXPECT_EQ(std::get<PageJob>(job).arguments["argsJson"], "[7]");
    EXPECT_NE(std::get<PageJob>(job).body.find("return arguments[0]"), std::string::npos);
}

TEST(WebDriverTest, PageResultsBecomeW3cAnswers) {
    Answer ok = answer_from_page(R"({"value":{"a":1}})");
    EXPECT_EQ(ok.status, 200u);
    EXPECT_EQ(ok.body, nlohmann::json::parse(R"({"value":{"a":1}})"));
    Answer missing = answer_from_page(R"({"error":"no such element","message":"none"})");
    EXPECT_EQ(missing.status, 404u);
    EXPECT_EQ(missing.body["value"]["message"], "none");
    // Text that is not JSON becomes a javascript error.
    EXPECT_EQ(answer_from_page("not json").body["value"]["error"], "javascript error");
    // What a script throws decides these members: anything else than the standard's names
    // and a text is a javascript error with a text.
    const std::pair<std::string, const char*> odd[] = {
        {R"({"error":5,"message":"m"})", "m"},
        {R"({"error":"no such element","message":{"a":1}})", R"({"a":1})"},
        {R"({"error":"made up","message":null})", "null"},
        {R"({"error":[],"value":1})", ""},
        {"{\"value\":" + std::string(500, '[') + std::string(500, ']') + "}", nullptr},
    };
    for (const auto& [text, message] : odd) {
        Answer answer = answer_from_page(text);
        // Only "no such element" maps to 404; every other error here, including unknown or
        // non-string ones, is answered with 500.
        EXPECT_EQ(answer.body["value"]["error"] == "no such element" ? 404u : 500u, answer.status);
        if (message) {
            // A message that is not a string is kept as its JSON text, as in "null"; the deeply
            // nested value has no message to check.
            EXPECT_EQ(answer.body["value"]["message"], message) << text;
        }
    }
}

TEST(WebDriverTest, TimeoutsAreIntegersUpTo2To53Minus1) {
    struct Case {
        const char* body;
        bool accepted;
        const char* timeouts;  // after the request
    };
    // The limit is 2^53 - 1; 5.0 counts as the integer 5, a null script leaves it unset, a null
    // implicit is refused, and one bad member refuses the whole request, so nothing is set.
    const Case cases[] = {
        {R"({"script":0,"pageLoad":9007199254740991,"implicit":5.0})", true,
         R"({"script":0,"pageLoad":9007199254740991,"implicit":5})"},
        {R"({"script":null,"other":"x"})", true,
         R"({"script":null,"pageLoad":300000,"implicit":0})"},
        {R"({"script":18446744073709551615})", false, nullptr},
        {R"({"script":9007199254740992})", false, nullptr},
        {R"({"script":-1})", false, nullptr},
        {R"({"script":1.5})", false, nullptr},
        {R"({"script":"5"})", false, nullptr},
        {R"({"implicit":null})", false, nullptr},
        {R"({"pageLoad":1,"script":true})", false, nullptr},  // nothing is set
        {"[]", false, nullptr},
    };
    for (const Case& c : cases) {
        Timeouts timeouts;
        auto refused = set_timeouts(nlohmann::json::parse(c.body), timeouts);
        EXPECT_EQ(!refused, c.accepted) << c.body;
        if (refused) {
            EXPECT_EQ(refused->body["value"]["error"], "invalid argument");
        }
        const char* expected =
            c.timeouts ? c.timeouts : R"({"script":30000,"pageLoad":300000,"implicit":0})";
        EXPECT_EQ(to_json(timeouts), nlohmann::json::parse(expected)) << c.body;
    }
}

// The endpoint's request handling without a server: one session, errors for bad bytes.
TEST(WebDriverTest, RequestHandlerKeepsOneSession) {
    // The session id factory always returns "s1", so the second new session cannot be told apart
    // and must be refused.
    RequestHandler handler("1.2.3", [] { return std::string("s1"); });
    const auto answer = [&](std::string_view method, std::string_view path,
                            std::string_view body = {}) {
        auto handled = handler.handle(method, path, body);
        const auto* value = std::get_if<Answer>(&handled);
        // A job for the page is not an Answer; it is shown as "main thread" because such work is
        // handed on instead of answered here.
        return value ? std::to_string(value->status) + " " + value->body.dump() : "main thread";
    };
    const auto error_of = [](const std::string& reply) {
        // substr(4) skips the three-digit status and its space to reach the JSON body.
        return nlohmann::json::parse(reply.substr(4))["value"]["error"].get<std::string>();
    };
    // Before any session exists, a session command answers "invalid session id", and a malformed
    // body for a new session answers "invalid argument".
    EXPECT_EQ(error_of(answer("GET", "/session/s1/title")), "invalid session id");
    EXPECT_EQ(error_of(answer("POST", "/session", "{")), "invalid argument");
    EXPECT_NE(answer("POST", "/session").find(R"("sessionId":"s1")"), std::string::npos);
    EXPECT_EQ(error_of(answer("POST", "/session")), "session not created");
    EXPECT_EQ(answer("GET", "/session/s1/title"), "main thread");
    // Invalid UTF-8 in the path is replaced with the bytes of U+FFFD, so the JSON answer stays
    // valid text.
    EXPECT_EQ(answer("GET", "/session/s1/element/\xff/text"),
              "404 {\"value\":{\"error\":\"no such element\",\"message\":\"no element "
              "\xEF\xBF\xBD\",\"stacktrace\":\"\"}}");
    EXPECT_EQ(answer("GET", "/nowhere\xc0"),
              "404 {\"value\":{\"error\":\"unknown command\",\"message\":\"GET "
              "/nowhere\xEF\xBF\xBD\",\"stacktrace\":\"\"}}");
    // Deleting the session frees it, so a later command on s1 is again refused.
    EXPECT_EQ(answer("DELETE", "/session/s1"), R"(200 {"value":null})");
    EXPECT_EQ(error_of(answer("GET", "/session/s1/url")), "invalid session id");
}
