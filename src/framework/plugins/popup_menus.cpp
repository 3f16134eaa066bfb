/*
 * Caches built popup menu widgets per window label and menu root, most recently shown first, at
 * most kKept of them. menu reuses a live tree by moving it to the front and syncing it. Otherwise
 * it drops trees that report gone, builds a new one at the front and trims the oldest. update
 * pushes one node's change into every kept tree; forget drops all of a window's trees.
 */
#include "framework/plugins/popup_menus.h"

#include <algorithm>

namespace ostrel::framework {

MenuTree& PopupMenus::menu(
    const std::shared_ptr<MenuNode>& menu, const std::string& label,
    const std::function<std::shared_ptr<const MenuActivate>()>& make_activate) {
    auto found = std::find_if(kept_.begin(), kept_.end(), [&](const Kept& kept) {
        return kept.label == label && kept.tree->root() == menu && !kept.tree->gone();
    });
    if (found == kept_.end()) {
        // Gone trees are only purged on a miss, before the new one takes a slot.
        std::erase_if(kept_, [](const Kept& kept) { return kept.tree->gone(); });
        kept_.insert(kept_.begin(), Kept{label, std::make_unique<MenuTree>(menu, gtk_menu_new(),
                                                                           make_activate())});
        while (kept_.size() > kKept)
            kept_.pop_back();
    } else {
        // Moves the found tree to the front and keeps the rest in order: [A, B, C] with C found
        // becomes [C, A, B].
        std::rotate(kept_.begin(), found, found + 1);
        kept_.front().tree->sync();
    }
    return *kept_.front().tree;
}

void PopupMenus::update(const MenuNode& node) const {
    for (const Kept& kept : kept_)
        kept.tree->update(node);
}

void PopupMenus::forget(const std::string& label) {
    std::erase_if(kept_, [&](const Kept& kept) { return kept.label == label; });
}

}  // namespace ostrel::framework
