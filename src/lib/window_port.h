#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ostrel::lib {

// One window as the handlers drive it. Every operation may fail; the handlers ignore such
// failures, so only the visibility question reports one (as absent).
class WindowPort {
  public:
    virtual ~WindowPort() = default;

    // Whether the window is shown; a minimized window counts as shown.
    virtual std::optional<bool> is_visible() = 0;
    virtual void show() = 0;
    // Hides the window; it leaves the taskbar and the page stays loaded.
    virtual void hide() = 0;
    virtual void minimize() = 0;
    virtual void unminimize() = 0;
    // Brings the window to the foreground with the keyboard focus.
    virtual void set_focus() = 0;
    virtual void set_title(const std::string& title) = 0;
};

// The running application as the window, tray, menu and second-start handlers see it.
class ShellPort {
  public:
    virtual ~ShellPort() = default;

    // The window with this label, or null; looked up anew for every event.
    virtual WindowPort* find_window(std::string_view label) = 0;
    // Asks the event loop to end with `exit_code`; false when there is no loop any more.
    virtual bool request_exit(int exit_code) = 0;
    // Cleans up (tray icon removed, windows hidden) and ends the process.
    [[noreturn]] virtual void exit_after_cleanup(int exit_code) = 0;
    // Whether a notification-area host shows our tray icon, so a hidden window can be
    // brought back from it.
    virtual bool tray_host_present() = 0;
};

}  // namespace ostrel::lib
