// The window, tray, menu and second-start handlers over a window that records what it is
// asked to do: for each window state and event, the exact sequence of operations.
#include "lib/window_events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_shell.h"

namespace ostrel::lib {
namespace {

using testing::ExitedDirectly;
using testing::FakeShell;
using testing::RecordingWindow;
using testing::State;

using Ops = std::vector<std::string>;
// The three calls that bring the main window forward, in the order the handlers issue them.
const Ops kBringForward = {"show", "unminimize", "set_focus"};
// Every state a RecordingWindow can start in; the loops below check each one.
const State kAllStates[] = {State::Shown, State::Minimized, State::Hidden, State::Unanswered};

// A close request is prevented in every state; the window is hidden when a tray hosts the app and
// minimized otherwise.
TEST(WindowEventTest, CloseRequestHidesWithATrayHostAndMinimizesWithout) {
    struct Case {
        bool tray_host;
        Ops expected;
    };
    for (const Case& c : {Case{true, {"hide"}}, Case{false, {"minimize"}}}) {
        for (State state : kAllStates) {
            // Names the state and host case in failures, since the loops run 2 x 4 = 8
            // combinations.
            SCOPED_TRACE(state_name(state) + (c.tray_host ? " with host" : " without host"));
            FakeShell app;
            app.tray_host = c.tray_host;
            RecordingWindow window(state);
            EXPECT_EQ(on_window_event(app, window, WindowEvent::CloseRequested),
                      CloseDecision::Prevent);
            EXPECT_EQ(window.ops, c.expected);
        }
    }
}

TEST(WindowEventTest, OtherEventsAreLeftAlone) {
    FakeShell app;
    RecordingWindow window(State::Shown);
    // Only CloseRequested is intercepted; any other event is allowed through with no window call.
    EXPECT_EQ(on_window_event(app, window, WindowEvent::Other), CloseDecision::Allow);
    EXPECT_TRUE(window.ops.empty());
}

// A left-button release asks is_visible first: a minimized window counts as visible and is hidden,
// while a hidden or unanswered one is brought forward.
TEST(TrayIconEventTest, LeftReleaseTogglesWithMinimizedCountingAsVisible) {
    struct Case {
        State state;
        Ops expected;
    };
    const Case cases[] = {
        {State::Shown, {"is_visible", "hide"}},
        {State::Minimized, {"is_visible", "hide"}},
        {State::Hidden, {"is_visible", "show", "unminimize", "set_focus"}},
        {State::Unanswered, {"is_visible", "show", "unminimize", "set_focus"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(state_name(c.state));
        RecordingWindow window(c.state);
        FakeShell app;
        app.window = &window;
        on_tray_icon_event(app, {TrayEventKind::Click, MouseButton::Left, ButtonState::Up});
        EXPECT_EQ(window.ops, c.expected);
        // Each event looks the window up by the label main exactly once.
        EXPECT_EQ(app.lookups, std::vector<std::string>{"main"});
    }
}

// Only Click with Left and Up acts; presses, other buttons, double clicks and pointer events leave
// even a hidden window alone, without an is_visible query.
TEST(TrayIconEventTest, EverythingButALeftReleaseIsIgnored) {
    const TrayIconEvent ignored[] = {
        {TrayEventKind::Click, MouseButton::Left, ButtonState::Down},
        {TrayEventKind::Click, MouseButton::Right, ButtonState::Up},
        {TrayEventKind::Click, MouseButton::Middle, ButtonState::Up},
        {TrayEventKind::DoubleClick, MouseButton::Left, ButtonState::Up},
        {TrayEventKind::PointerEntered, MouseButton::Left, ButtonState::Up},
        {TrayEventKind::PointerMoved, MouseButton::Left, ButtonState::Up},
        {TrayEventKind::PointerLeft, MouseButton::Left, ButtonState::Up},
    };
    for (const TrayIconEvent& event : ignored) {
        RecordingWindow window(State::Hidden);
        FakeShell app;
        app.window = &window;
        on_tray_icon_event(app, event);
        EXPECT_TRUE(window.ops.empty());
    }
}

// Unlike the tray toggle, the show item and a second start never query visibility and always bring
// the window forward.
TEST(MenuAndSecondStartTest, ShowAndSecondStartBringTheWindowForwardInEveryState) {
    for (State state : kAllStates) {
        SCOPED_TRACE(state_name(state));
        RecordingWindow shown_by_menu(state);
        FakeShell menu_app;
        menu_app.window = &shown_by_menu;
        on_menu_event(menu_app, "show");
        EXPECT_EQ(shown_by_menu.ops, kBringForward);

        RecordingWindow shown_by_second_start(state);
        FakeShell second_app;
        second_app.window = &shown_by_second_start;
        // The second start's arguments and working folder make no difference to what the window is
        // asked to do.
        on_second_instance(second_app, {"/usr/bin/ostrel", "--flag"}, "/home/someone");
        EXPECT_EQ(shown_by_second_start.ops, kBringForward);
        EXPECT_EQ(second_app.lookups, std::vector<std::string>{"main"});
    }
}

// With no window set, each of the three handlers looks up main once and does nothing more; none of
// them requests an exit.
TEST(MenuAndSecondStartTest, WithoutTheMainWindowNothingHappens) {
    FakeShell app;
    on_menu_event(app, "show");
    on_second_instance(app, {}, "");
    on_tray_icon_event(app, {TrayEventKind::Click, MouseButton::Left, ButtonState::Up});
    EXPECT_EQ(app.lookups, (std::vector<std::string>{"main", "main", "main"}));
    EXPECT_TRUE(app.exit_requests.empty());
}

// quit asks for exit code 0 while the event loop is alive; once loop_alive is false it ends the
// process directly, which the fake reports by throwing ExitedDirectly.
TEST(MenuEventTest, QuitRequestsExitZeroAndEndsDirectlyWhenTheLoopIsGone) {
    RecordingWindow window(State::Shown);
    FakeShell app;
    app.window = &window;
    on_menu_event(app, "quit");
    EXPECT_EQ(app.exit_requests, std::vector<int>{0});
    EXPECT_TRUE(window.ops.empty());

    app.loop_alive = false;
    try {
        on_menu_event(app, "quit");
        // Reached only if the handler returned normally instead of ending the process.
        FAIL() << "quit returned without ending the process";
    } catch (const ExitedDirectly& exited) {
        EXPECT_EQ(exited.code, 0);
    }
}

// Ids must equal "show" or "quit" exactly: empty text, other letter case and a trailing space are
// all ignored.
TEST(MenuEventTest, OtherIdsAreComparedExactlyAndIgnored) {
    for (const char* id : {"", "Show", "quit ", "QUIT", "open"}) {
        RecordingWindow window(State::Hidden);
        FakeShell app;
        app.window = &window;
        on_menu_event(app, id);
        EXPECT_TRUE(window.ops.empty()) << id;
        EXPECT_TRUE(app.exit_requests.empty()) << id;
    }
}

}  // namespace
}  // namespace ostrel::lib
