#include "framework/tray_menu_item.h"

#include <utility>

namespace ostrel::framework {

namespace {

// An item's properties besides its label, with their names, signatures and padding, as
// dbusmenu sends them: well over what any item takes.
constexpr std::size_t kItemOverhead = 512;

}  // namespace

std::optional<std::string> tray_menu_refusal(const std::vector<TrayMenuItem>& items) {
    std::size_t bytes = 0, deepest = 0;
    // Iterative: the page decides how deep a menu goes.
    std::vector<std::pair<const std::vector<TrayMenuItem>*, std::size_t>> pending{{&items, 0}};
    while (!pending.empty()) {
        const auto [level, depth] = pending.back();
        pending.pop_back();
        for (const TrayMenuItem& item : *level) {
            bytes += item.text.size() + kItemOverhead;
            if (!item.children.empty()) {
                deepest = std::max(deepest, depth + 1);
                pending.emplace_back(&item.children, depth + 1);
            }
        }
    }
    if (deepest > kMaxTrayMenuDepth)
        return "a tray menu holds submenus at most " + std::to_string(kMaxTrayMenuDepth) +
               " deep (what D-Bus carries), this one " + std::to_string(deepest);
    if (bytes > kMaxTrayMenuBytes)
        return "a tray menu's texts take at most " + std::to_string(kMaxTrayMenuBytes >> 20) +
               " MiB (what D-Bus carries in one message), this one's about " +
               std::to_string(bytes >> 20) + " MiB";
    return std::nullopt;
}

}  // namespace ostrel::framework
