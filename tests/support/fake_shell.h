/*
 * Test doubles for the application as the handlers see it. One is a window whose state is fixed at
 * construction and which logs every call. The other is a shell over a ShellPort-like base that
 * hands out one window, records lookups and exit requests, and turns a direct exit into an
 * exception. Tests set the public fields before calling a handler and read the logs afterwards.
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/shell_port.h"

namespace ostrel::testing {

// The window's state as far as the handlers are concerned; Unanswered fails the question.
enum class State { Shown, Minimized, Hidden, Unanswered };

// The final return covers a value outside the enum, where the switch matches nothing.
inline std::string state_name(State state) {
    switch (state) {
        case State::Shown:
            return "shown";
        case State::Minimized:
            return "minimized";
        case State::Hidden:
            return "hidden";
        case State::Unanswered:
            return "unanswered";
    }
    return "?";
}

// A window that records each operation it is asked for.
class RecordingWindow : public framework::Window {
  public:
    explicit RecordingWindow(State state) : state_(state) {}

    const std::string& label() const override { return label_; }
    // The call is logged before it answers, so a question the window declines still shows in ops.
    // Only Hidden counts as not visible, so a Minimized window is visible.
    std::optional<bool> is_visible() const override {
        ops.push_back("is_visible");
        if (state_ == State::Unanswered) {
            return std::nullopt;
        }
        return state_ != State::Hidden;
    }
    std::optional<bool> is_minimized() const override {
        ops.push_back("is_minimized");
        if (state_ == State::Unanswered) {
            return std::nullopt;
        }
        return state_ == State::Minimized;
    }
    bool show() override { return record("show"); }
    bool hide() override { return record("hide"); }
    bool minimize() override { return record("minimize"); }
    bool unminimize() override { return record("unminimize"); }
    bool set_focus() override { return record("set_focus"); }
    bool set_title(const std::string& title) override { return record("set_title " + title); }

    // This is mutable because the const queries append to it too.
    mutable std::vector<std::string> ops;

  private:
    bool record(std::string op) {
        ops.push_back(std::move(op));
        return true;
    }

    std::string label_ = "main";
    State state_;
};

// Thrown where the process would end directly.
struct ExitedDirectly {
    int code;
};

// The running application as the handlers see it, over `Base` (a ShellPort).
template <class Base>
class FakeShellOf : public Base {
  public:
    framework::Window* find_window(std::string_view label) override {
        lookups.emplace_back(label);
        // Gives the same window, or null, whatever label is asked for; the label is only kept in
        // lookups.
        return window;
    }
    bool request_exit(int exit_code) override {
        exit_requests.push_back(exit_code);
        // loop_alive sets the result, so a test can model an event loop that is already gone.
        return loop_alive;
    }
    [[noreturn]] void exit_after_cleanup(int exit_code) override {
        // Throwing keeps the noreturn promise without ending the test process; the test catches
        // ExitedDirectly and checks its code.
        throw ExitedDirectly{exit_code};
    }
    bool tray_host_present() override { return tray_host; }

    framework::Window* window = nullptr;
    bool loop_alive = true;
    bool tray_host = true;
    std::vector<std::string> lookups;
    std::vector<int> exit_requests;
};
using FakeShell = FakeShellOf<lib::ShellPort>;

}  // namespace ostrel::testing
