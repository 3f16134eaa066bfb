/*
 * Runs once at start. It clears the diff folder left by an earlier run, installs the tray icon
 * with its menu and click handlers, and adds the version to the main window's title.
 */
#include "lib/setup_app.h"

#include "framework/fatal.h"
#include "lib/window_events.h"
#include "platform/diff_dir.h"

namespace ostrel::lib {

std::optional<std::string> setup_app(SetupHost& host, std::string_view tray_png) {
    // Errors are ignored: a folder that cannot go now is tried again at the next start.
    platform::remove_diff_dir();

    framework::TrayIconSettings tray;
    tray.menu = tray::tray_menu_items();
    tray.image = tray::tray_image(tray_png, host.default_window_icon());
    // A tray without an image ends the process, instead of returning an error to the caller.
    if (!tray.image) {
        framework::fatal(std::string(kNoDefaultIconText));
    }
    tray.tooltip = std::string(tray::kTooltip);
    // The handlers capture host by reference, so host must outlive the tray icon.
    tray.on_menu_event = [&host](const std::string& id) { on_menu_event(host, id); };
    tray.on_icon_event = [&host](const framework::TrayIconEvent& event) {
        on_tray_icon_event(host, event);
    };
    if (auto error = host.add_tray_icon(std::move(tray))) {
        return error;
    }

    if (framework::Window* window = host.find_window(kMainWindowLabel)) {
        // Example: version "1.2.0" gives "Ostrel v1.2.0". Without a main window the title step is
        // skipped.
        window->set_title("Ostrel v" + host.package_version());
    }
    return std::nullopt;
}

}  // namespace ostrel::lib
