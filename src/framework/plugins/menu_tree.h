#pragma once

#include <memory>
#include <vector>

#include <gtk/gtk.h>

#include "framework/plugins/gtk_menu.h"
#include "framework/plugins/menu_model.h"

namespace ostrel::framework {

// The GTK widgets of one menu model, kept in step with it: a change builds, destroys or moves
// only the widgets of the items it concerns, so that it costs what it changes, not what the
// menu holds.
class MenuTree {
  public:
    // Builds `root`'s items into `shell`, a new menu bar or menu that the tree holds from now on.
    MenuTree(std::shared_ptr<MenuNode> root, GtkWidget* shell,
             std::shared_ptr<const MenuActivate> activate);
    MenuTree(const MenuTree&) = delete;
    MenuTree& operator=(const MenuTree&) = delete;
    // Destroys the shell, unless something else did (its window went).
    ~MenuTree();

    GtkWidget* widget() const { return root_.widget; }
    const std::shared_ptr<MenuNode>& root() const { return model_; }
    // True once something else destroyed the shell; the tree then does nothing.
    bool gone() const { return gone_; }

    // Brings every menu of the tree to the items its node holds now: the widgets of items
    // still there stay, those of items gone are destroyed, new ones are built, and those that
    // moved move, the fewest possible.
    void sync();
    // Shows `node` as it is now (text, state, accelerator, icon) in each of its widgets.
    void update(const MenuNode& node) const;

  private:
    struct Item;
    struct Shell {
        GtkWidget* widget;
        std::vector<Item> items;
    };
    struct Item {
        std::shared_ptr<MenuNode> node;
        GtkWidget* widget;
        std::unique_ptr<Shell> submenu;  // submenu items
    };

    Item build(const MenuEntry& entry) const;
    void fill(Shell& shell, const MenuNode& holder) const;
    void sync(Shell& shell, const MenuNode& holder) const;
    void restructure(Shell& shell, const std::vector<MenuEntry>& wanted) const;
    static void on_destroy(GtkWidget* widget, gpointer self);

    std::shared_ptr<MenuNode> model_;
    std::shared_ptr<const MenuActivate> activate_;
    Shell root_;
    bool gone_ = false;
};

}  // namespace ostrel::framework
