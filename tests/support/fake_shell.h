#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/window_port.h"

namespace ostrel::testing {

// The window's state as far as the handlers are concerned; Unanswered fails the question.
enum class State { Shown, Minimized, Hidden, Unanswered };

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
class RecordingWindow : public lib::WindowPort {
  public:
    explicit RecordingWindow(State state) : state_(state) {}

    std::optional<bool> is_visible() override {
        ops.push_back("is_visible");
        if (state_ == State::Unanswered) {
            return std::nullopt;
        }
        return state_ != State::Hidden;
    }
    void show() override { ops.push_back("show"); }
    void hide() override { ops.push_back("hide"); }
    void minimize() override { ops.push_back("minimize"); }
    void unminimize() override { ops.push_back("unminimize"); }
    void set_focus() override { ops.push_back("set_focus"); }
    void set_title(const std::string& title) override { ops.push_back("set_title " + title); }

    std::vector<std::string> ops;

  private:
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
    lib::WindowPort* find_window(std::string_view label) override {
        lookups.emplace_back(label);
        return window;
    }
    bool request_exit(int exit_code) override {
        exit_requests.push_back(exit_code);
        return loop_alive;
    }
    [[noreturn]] void exit_after_cleanup(int exit_code) override {
        throw ExitedDirectly{exit_code};
    }
    bool tray_host_present() override { return tray_host; }

    lib::WindowPort* window = nullptr;
    bool loop_alive = true;
    bool tray_host = true;
    std::vector<std::string> lookups;
    std::vector<int> exit_requests;
};
using FakeShell = FakeShellOf<lib::ShellPort>;

}  // namespace ostrel::testing
