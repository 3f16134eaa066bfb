#pragma once

#include <unordered_map>

#include <gtk/gtk.h>

#include "framework/plugins/menu_model.h"

namespace ostrel::framework {

// The item widgets built for each menu node and still on screen, so that a change to one
// item (its text, state, accelerator or icon) updates its own widgets, not the whole menu.
class MenuWidgets {
  public:
    MenuWidgets() = default;
    MenuWidgets(const MenuWidgets&) = delete;
    MenuWidgets& operator=(const MenuWidgets&) = delete;
    ~MenuWidgets();

    // Follows `item`, built for `node`, until it is destroyed.
    void add(const MenuNode& node, GtkWidget* item);
    // Shows `node` as it is now in each of its widgets.
    void update(const MenuNode& node) const;

  private:
    static void on_destroy(GtkWidget* item, gpointer self);

    std::unordered_multimap<const MenuNode*, GtkWidget*> items_;
};

}  // namespace ostrel::framework
