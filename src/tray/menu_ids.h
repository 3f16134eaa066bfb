#pragma once

#include <string_view>

namespace ostrel::tray {

// Ids of the tray menu's items, as the menu handler compares them.
inline constexpr std::string_view kShowItem = "show";
inline constexpr std::string_view kQuitItem = "quit";

}  // namespace ostrel::tray
