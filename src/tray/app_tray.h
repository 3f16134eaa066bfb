#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "framework/rgba_image.h"
#include "framework/tray_icon.h"

namespace ostrel::tray {

inline constexpr std::string_view kTooltip = "Ostrel";

// The tray menu, top to bottom: "Open Ostrel" (`show`) above "Quit Ostrel" (`quit`).
std::vector<framework::TrayMenuItem> tray_menu_items();

// The embedded tray icon: a 44 x 44 RGBA PNG.
std::string_view tray_icon_png();

// The tray icon's image: `png` decoded, else the default window icon; absent when neither
// is to be had.
std::optional<framework::RgbaImage> tray_image(
    std::string_view png, const std::optional<framework::RgbaImage>& default_window_icon);

}  // namespace ostrel::tray
