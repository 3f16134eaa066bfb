#include "lib/app_shell.h"

#include "lib/window_events.h"

namespace ostrel::lib {

namespace {

// Failures of the window's operations are ignored by the handlers, so they are dropped here.
class FrameworkWindow final : public WindowPort {
  public:
    explicit FrameworkWindow(framework::Window& window) : window_(window) {}
    std::optional<bool> is_visible() override { return window_.is_visible(); }
    void show() override { window_.show(); }
    void hide() override { window_.hide(); }
    void minimize() override { window_.minimize(); }
    void unminimize() override { window_.unminimize(); }
    void set_focus() override { window_.set_focus(); }
    void set_title(const std::string& title) override { window_.set_title(title); }

  private:
    framework::Window& window_;
};

}  // namespace

std::unique_ptr<WindowPort> window_port(framework::Window& window) {
    return std::make_unique<FrameworkWindow>(window);
}

WindowPort* AppShell::find_window(std::string_view label) {
    framework::Window* window = app_.window(label);
    found_ = window ? window_port(*window) : nullptr;
    return found_.get();
}

bool AppShell::request_exit(int exit_code) {
    return app_.request_exit(exit_code);
}

void AppShell::exit_after_cleanup(int exit_code) {
    app_.exit_now(exit_code);
}

bool AppShell::tray_host_present() {
    return tray_ && tray_->host_present();
}

std::string AppShell::package_version() {
    return app_.context().package.version.to_string();
}

std::optional<framework::RgbaImage> AppShell::default_window_icon() {
    return app_.context().default_window_icon;
}

std::optional<std::string> AppShell::add_tray_icon(framework::TrayIconSettings settings) {
    std::string error;
    tray_ = framework::TrayIcon::create(std::move(settings), error);
    if (!tray_) {
        return error;
    }
    // Gone from the panel when the process ends.
    app_.add_exit_hook([this] { tray_.reset(); });
    return std::nullopt;
}

AppShell& app_shell(framework::App& app) {
    static AppShell shell(app);
    return shell;
}

void handle_window_event(framework::App& app, framework::Window& window,
                         framework::WindowEvent& event) {
    const WindowEvent kind = event.kind() == framework::WindowEventKind::CloseRequested
                                 ? WindowEvent::CloseRequested
                                 : WindowEvent::Other;
    const auto port = window_port(window);
    if (on_window_event(app_shell(app), *port, kind) == CloseDecision::Prevent) {
        event.prevent_close();
    }
}

}  // namespace ostrel::lib
