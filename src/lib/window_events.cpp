#include "lib/window_events.h"

namespace ostrel::lib {

namespace {

void bring_forward(framework::Window& window) {
    window.show();
    window.unminimize();
    window.set_focus();
}

void bring_main_forward(ShellPort& app) {
    if (framework::Window* window = app.find_window(kMainWindowLabel)) {
        bring_forward(*window);
    }
}

}  // namespace

CloseDecision on_window_event(ShellPort& app, framework::Window& window, WindowEvent event) {
    if (event != WindowEvent::CloseRequested) {
        return CloseDecision::Allow;
    }
    // Without a host showing the tray icon a hidden window could not be found again.
    if (app.tray_host_present()) {
        window.hide();
    } else {
        window.minimize();
    }
    return CloseDecision::Prevent;
}

void on_tray_icon_event(ShellPort& app, const TrayIconEvent& event) {
    if (event.kind != TrayEventKind::Click || event.button != MouseButton::Left ||
        event.state != ButtonState::Up) {
        return;
    }
    framework::Window* window = app.find_window(kMainWindowLabel);
    if (window == nullptr) {
        return;
    }
    // A failed question counts as "not visible", so the click brings the window back.
    if (window->is_visible().value_or(false)) {
        window->hide();
    } else {
        bring_forward(*window);
    }
}

void on_menu_event(ShellPort& app, std::string_view item_id) {
    if (item_id == tray::kQuitItem) {
        if (!app.request_exit(0)) {
            app.exit_after_cleanup(0);
        }
    } else if (item_id == tray::kShowItem) {
        bring_main_forward(app);
    }
}

void on_second_instance(ShellPort& app, const std::vector<std::string>&, const std::string&) {
    bring_main_forward(app);
}

}  // namespace ostrel::lib
