#pragma once

#include <functional>
#include <memory>
#include <string>

#include <gtk/gtk.h>

#include "framework/plugins/menu_model.h"

namespace ostrel::framework {

class App;

// What choosing an item does, given the item's node (a check item's state already taken from
// its widget).
using MenuActivate = std::function<void(MenuNode& node)>;

// The widget of one item, showing `entry`'s state; choosing it calls `activate`. A submenu
// item gets no menu of its own here.
GtkWidget* new_item_widget(const MenuEntry& entry,
                           const std::shared_ptr<const MenuActivate>& activate);

// Shows `node`'s text, state, accelerator and icon in `item`, a widget built for it.
void show_item_state(GtkWidget* item, const MenuNode& node);

// What choosing `node` in a menu of the window `window_label` does: a predefined item does
// its own action on that window, any other sends the page the event "ostrel://menu" with
// the item's id.
void run_menu_item(App& app, const std::string& window_label, const MenuNode& node);

// "CmdOrCtrl+Shift+K" in GTK's accelerator notation ("<Control><Shift>k"); "" when GTK
// cannot show it.
std::string gtk_accelerator(const std::string& accelerator);

}  // namespace ostrel::framework
