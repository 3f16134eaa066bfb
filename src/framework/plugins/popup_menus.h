#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/plugins/menu_tree.h"

namespace ostrel::framework {

// The popup menus built for the page's windows, kept after they close: a popup of a menu shown
// before costs only what changed in it since. The few shown last are kept, per menu and window.
class PopupMenus {
  public:
    static constexpr std::size_t kKept = 4;

    // The widgets of `menu` for the window `label`, up to date; built, with the activation
    // `make_activate` gives, when none are kept.
    MenuTree& menu(const std::shared_ptr<MenuNode>& menu, const std::string& label,
                   const std::function<std::shared_ptr<const MenuActivate>()>& make_activate);
    // Shows `node` as it is now in every kept menu.
    void update(const MenuNode& node) const;
    // Lets go of the menus kept for the window `label`.
    void forget(const std::string& label);

  private:
    struct Kept {
        std::string label;
        std::unique_ptr<MenuTree> tree;
    };
    std::vector<Kept> kept_;  // the last shown first
};

}  // namespace ostrel::framework
