#pragma once

#include <optional>
#include <string>

namespace ostrel::framework {

// The window operations the program's handlers use. Each may fail (the window is gone):
// the questions then answer absent and the actions false.
class Window {
  public:
    virtual ~Window() = default;

    virtual const std::string& label() const = 0;
    virtual std::optional<bool> is_visible() const = 0;  // a minimized window is visible
    virtual std::optional<bool> is_minimized() const = 0;
    virtual bool show() = 0;
    virtual bool hide() = 0;
    virtual bool minimize() = 0;
    virtual bool unminimize() = 0;
    virtual bool set_focus() = 0;
    virtual bool set_title(const std::string& title) = 0;
};

enum class WindowEventKind { CloseRequested, Destroyed, Focused, Unfocused, Resized, Moved };

// One event of one window; a close request can be prevented by a handler.
class WindowEvent {
  public:
    explicit WindowEvent(WindowEventKind kind) : kind_(kind) {}
    WindowEventKind kind() const { return kind_; }
    void prevent_close() { close_prevented_ = true; }
    bool close_prevented() const { return close_prevented_; }

  private:
    WindowEventKind kind_;
    bool close_prevented_ = false;
};

}  // namespace ostrel::framework
