#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <variant>

#include "framework/automation/webdriver.h"

namespace ostrel::framework::webdriver {

// What only the main thread can do for a request: run a page job, read the window, or
// reload the page.
struct MainThreadWork {
    RouteKind kind;
    PageJob page;                   // for page routes
    std::uint64_t page_load_ms{0};  // for a reload: how long the new page may take
};

// The endpoint's handling of one admitted request (headers already checked), without the
// server: the session's state in, an answer or main-thread work out. Server thread only.
class RequestHandler {
  public:
    // `new_session_id` makes session ids (random in the program, fixed in the fuzz target).
    RequestHandler(std::string browser_version, std::function<std::string()> new_session_id);

    // `path` is decoded, so it may hold any bytes; `body` is the raw request body.
    std::variant<Answer, MainThreadWork> handle(std::string_view method, std::string_view path,
                                                std::string_view body);

  private:
    std::optional<Answer> answer_here(const Route& route, const nlohmann::json& request);

    std::string browser_version_;
    std::function<std::string()> new_session_id_;
    std::string session_;
    Timeouts timeouts_;
};

}  // namespace ostrel::framework::webdriver
