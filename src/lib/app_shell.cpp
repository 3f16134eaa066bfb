/*
 * Carries out the setup host's calls by passing them on to the framework application. It keeps the
 * tray icon alive until the exit hook releases it. It also turns framework window events into the
 * program's own close decision.
 */
#include "lib/app_shell.h"

#include "lib/window_events.h"

namespace ostrel::lib {

framework::Window* AppShell::find_window(std::string_view label) {
    return app_.window(label);
}

bool AppShell::request_exit(int exit_code) {
    return app_.request_exit(exit_code);
}

void AppShell::exit_after_cleanup(int exit_code) {
    app_.exit_now(exit_code);
}

bool AppShell::tray_host_present() {
    // False when no tray icon was made, either because setup never added one or because creating
    // it failed.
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
    // Built on the first call. The `app` passed on any later call is ignored.
    static AppShell shell(app);
    return shell;
}

void handle_window_event(framework::App& app, framework::Window& window,
                         framework::WindowEvent& event) {
    // Only close requests are told apart; every other framework event is passed on as Other.
    const WindowEvent kind = event.kind() == framework::WindowEventKind::CloseRequested
                                 ? WindowEvent::CloseRequested
                                 : WindowEvent::Other;
    if (on_window_event(app_shell(app), window, kind) == CloseDecision::Prevent) {
        event.prevent_close();
    }
}

}  // namespace ostrel::lib
