#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include <webkit2/webkit2.h>

namespace ostrel::framework {

// Why a reload did not give a loaded page: the WebDriver error's name, and a message.
struct ReloadError {
    std::string name;
    std::string message;
};

// Reloads the view's page and calls `done` once: with nothing when the new page has loaded,
// or with why not (the load failed, the view went away, or `limit` passed first). Main
// thread only.
void reload_page(WebKitWebView* view, std::chrono::milliseconds limit,
                 std::function<void(std::optional<ReloadError> error)> done);

}  // namespace ostrel::framework
