#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "framework/rgba_image.h"
#include "framework/tray_icon.h"
#include "lib/shell_port.h"
#include "tray/app_tray.h"

namespace ostrel::lib {

// What the setup hook reaches through the application being started.
class SetupHost : public ShellPort {
  public:
    virtual std::string package_version() = 0;
    virtual std::optional<framework::RgbaImage> default_window_icon() = 0;
    // Builds the tray icon, which stays until the clean-up at exit; the error text on failure.
    virtual std::optional<std::string> add_tray_icon(framework::TrayIconSettings settings) = 0;
};

// The text of the fatal error when the tray has no image at all.
inline constexpr std::string_view kNoDefaultIconText =
    "デフォルトウィンドウアイコンの取得に失敗しました";

// The setup hook, run once when the event loop starts: removes the diff folder left by an
// earlier run, builds the tray icon with its menu and handlers, and puts the version into
// the main window's title. Gives the error text of what failed. `tray_png` is the tray
// image's file (the embedded one).
std::optional<std::string> setup_app(SetupHost& host,
                                     std::string_view tray_png = tray::tray_icon_png());

}  // namespace ostrel::lib
