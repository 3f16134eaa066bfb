/*
 * Gives the tray menu's two items, using the ids the menu handler compares, and picks the tray
 * image: the PNG if it decodes, else the default window icon.
 */
#include "tray/app_tray.h"

#include "tray/menu_ids.h"

namespace ostrel::tray {

std::vector<framework::TrayMenuItem> tray_menu_items() {
    return {{std::string(kShowItem), "Open Ostrel"}, {std::string(kQuitItem), "Quit Ostrel"}};
}

std::optional<framework::RgbaImage> tray_image(
    std::string_view png, const std::optional<framework::RgbaImage>& default_window_icon) {
    if (auto decoded = framework::decode_png(png)) {
        return decoded;
    }
    return default_window_icon;
}

}  // namespace ostrel::tray
