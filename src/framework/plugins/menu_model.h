#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/resources/resource_table.h"
#include "framework/rgba_image.h"

namespace ostrel::framework {

enum class MenuKind { Menu, MenuItem, Submenu, Predefined, Check, Icon };

std::optional<MenuKind> menu_kind_from_name(const std::string& name);
const char* menu_kind_name(MenuKind kind);

// The predefined items this framework offers: a separator and the editing and window
// actions that GTK performs itself.
bool is_offered_predefined(const std::string& name);

// The most items one menu may show, a shared submenu's items counted each time it appears:
// GTK makes a widget for every one, so reuse must not multiply without bound, and a menu of
// this many builds and shows within a fraction of a second.
inline constexpr std::size_t kMaxShownMenuItems = 500;

struct MenuNode;

// An item as a menu holds it: its resource id and the node.
struct MenuEntry {
    std::uint32_t rid;
    std::shared_ptr<MenuNode> node;
};

// A menu, submenu or item made by the page, held by resource id. A menu and a submenu hold
// entries; an item may sit in several menus.
struct MenuNode : Resource {
    MenuKind kind = MenuKind::MenuItem;
    std::string id;
    std::string text;
    bool enabled = true;
    bool checked = false;                   // check items
    std::string accelerator;                // "" for none
    std::string predefined;                 // the action of a predefined item
    std::shared_ptr<const RgbaImage> icon;  // icon items; shared with the image resource
    std::vector<MenuEntry> items;           // menus and submenus

    bool holds_items() const { return kind == MenuKind::Menu || kind == MenuKind::Submenu; }
    bool has_text() const { return kind != MenuKind::Menu; }
    // Places `entries` at `position` (clamped to the end). Throws std::invalid_argument, and
    // changes nothing, when one would hold itself, a menu (not a submenu) would be nested, or
    // this one or one of `shown` (menus on screen that may hold this one) would then show
    // more than kMaxShownMenuItems items.
    void insert(std::size_t position, const std::vector<MenuEntry>& entries,
                const std::vector<const MenuNode*>& shown = {});
    // Removes the entry of `rid`; false when it is not one of the items.
    bool remove(std::uint32_t rid);
    // True when `node` is this one or sits anywhere below it. Each distinct node is looked
    // at once, however often it is shared.
    bool contains(const MenuNode* node) const;
    // The items this one shows when built, those of a shared submenu each time it appears;
    // kMaxShownMenuItems + 1 stands for any number above the limit. Each distinct submenu is
    // counted once.
    std::size_t shown_item_count() const;
};

// Throws std::invalid_argument when `menu` would show more than kMaxShownMenuItems items.
void check_shown_item_count(const MenuNode& menu);

// The accelerator's grammar: modifiers (Ctrl/Control, Shift, Alt/Option, Super/Cmd/Command/
// Meta, CmdOrCtrl/CommandOrControl) and one key, joined by '+'; "" clears it.
bool is_valid_accelerator(const std::string& accelerator);

}  // namespace ostrel::framework
