#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::framework {

struct TrayMenuItem {
    TrayMenuItem() = default;
    TrayMenuItem(std::string item_id, std::string item_text)
        : id(std::move(item_id)), text(std::move(item_text)) {}

    std::string id;
    std::string text;
    bool enabled = true;
    std::optional<bool> checked;  // a check item when set
    bool separator = false;
    std::vector<TrayMenuItem> children;  // a submenu when not empty

    bool operator==(const TrayMenuItem&) const = default;
};

// What one dbusmenu layout can carry in a D-Bus message. The bus drops a connection that
// sends more, and a panel asks for the whole layout whenever the menu opens. Each submenu
// nests three containers (children array, variant, item struct) and D-Bus allows 64 in all;
// the items travel in one array, which D-Bus bounds at 64 MiB (half of it kept as margin).
inline constexpr std::size_t kMaxTrayMenuDepth = 19;
inline constexpr std::size_t kMaxTrayMenuBytes = std::size_t{32} << 20;

// Why the bus could not carry `items` as one layout ("submenus nested 20 deep, ..."); nothing
// when it can. Submenu depth counts the submenus an item sits in; bytes are an upper bound.
std::optional<std::string> tray_menu_refusal(const std::vector<TrayMenuItem>& items);

}  // namespace ostrel::framework
