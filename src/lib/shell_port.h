#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "framework/window.h"

namespace ostrel::lib {

// The running application as the window, tray, menu and second-start handlers see it.
class ShellPort {
  public:
    virtual ~ShellPort() = default;

    // The window with this label, or null; looked up anew for every event. The handlers
    // ignore a failed window operation, so its result is not looked at.
    virtual framework::Window* find_window(std::string_view label) = 0;
    // Asks the event loop to end with `exit_code`; false when there is no loop any more.
    virtual bool request_exit(int exit_code) = 0;
    // Cleans up (tray icon removed, windows hidden) and ends the process.
    [[noreturn]] virtual void exit_after_cleanup(int exit_code) = 0;
    // Whether a notification-area host shows our tray icon, so a hidden window can be
    // brought back from it.
    virtual bool tray_host_present() = 0;
};

}  // namespace ostrel::lib
