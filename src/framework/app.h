#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/app_context.h"
#include "framework/call.h"
#include "framework/plugin.h"
#include "framework/window.h"

namespace ostrel::framework {

class App;

// Error text, or absent on success.
using SetupHook = std::function<std::optional<std::string>(App&)>;
using WindowEventHandler = std::function<void(App&, Window&, WindowEvent&)>;
// Handles a call of the program's own commands; false, without replying, for a name it
// does not know.
using InvokeHandler = std::function<bool(App&, Call& call)>;

struct Hooks {
    SetupHook setup;
    std::vector<WindowEventHandler> window_event_handlers;
    InvokeHandler invoke;
};

class WebWindow;

// The built application: its context, plugins and windows. Lives until the process ends;
// everything runs on the main thread.
class App {
  public:
    App(AppContext context, std::vector<std::unique_ptr<Plugin>> plugins, Hooks hooks);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    const AppContext& context() const { return context_; }
    Window* window(std::string_view label);
    std::vector<Window*> windows();
    Plugin* plugin(std::string_view name);

    // Ends the event loop after the current event; the process then exits with `code`.
    // False when the loop no longer runs.
    bool request_exit(int code);
    // Runs `hook` during the clean-up before exit (tray icons and the like).
    void add_exit_hook(std::function<void()> hook);
    // Clean-up before exit: plugins told, exit hooks run, windows hidden. Runs once.
    void clean_up();
    // Clean-up, then ends the process with `code`.
    [[noreturn]] void exit_now(int code);
    // Clean-up, then starts this program again with the same arguments and ends this
    // process with exit code 0.
    [[noreturn]] void restart();

    // Starts the plugins in registration order (an error text stops the start-up).
    std::optional<std::string> start_plugins();
    // Runs the event loop: at its first event creates the windows and calls the setup
    // hook; never returns.
    [[noreturn]] void run();

    // Routing of page calls (used by the command bridge).
    void dispatch(const std::string& key, Call call);
    std::string page_scripts() const;
    void emit_window_event(Window& window, WindowEvent& event);
    // A new page has taken the place of the one the window showed; every plugin is told.
    void page_replaced(const std::string& label);

  private:
    void on_ready();

    AppContext context_;
    std::vector<std::unique_ptr<Plugin>> plugins_;
    Hooks hooks_;
    std::vector<std::unique_ptr<WebWindow>> windows_;
    std::vector<std::function<void()>> exit_hooks_;
    bool cleaned_up_ = false;
    bool loop_running_ = false;
    int exit_code_ = 0;
    struct Loop;
    std::unique_ptr<Loop> loop_;
};

// Collects plugins and hooks; `build` starts the plugins and gives the application.
class Builder {
  public:
    Builder& plugin(std::unique_ptr<Plugin> plugin);
    Builder& setup(SetupHook hook);
    Builder& on_window_event(WindowEventHandler handler);
    Builder& invoke_handler(InvokeHandler handler);

    // The built application, or the error text of what failed.
    std::unique_ptr<App> build(AppContext context, std::string& error);

  private:
    std::vector<std::unique_ptr<Plugin>> plugins_;
    Hooks hooks_;
};

}  // namespace ostrel::framework
