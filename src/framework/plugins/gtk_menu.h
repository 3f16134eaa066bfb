#pragma once

#include <string>

#include <gtk/gtk.h>

#include "framework/plugins/menu_model.h"
#include "framework/plugins/menu_widgets.h"

namespace ostrel::framework {

class App;

// GTK widgets made from a menu model, for the window `window_label`. Choosing an item sends
// the page the event "ostrel://menu" with the item's id; a predefined item does its own
// action on that window instead. A bar's item widgets are followed in `widgets`.
GtkWidget* build_menu_bar(App& app, const MenuNode& menu, const std::string& window_label,
                          MenuWidgets& widgets);
GtkWidget* build_popup_menu(App& app, const MenuNode& menu, const std::string& window_label);

// Shows `node`'s text, state, accelerator and icon in `item`, a widget built for it.
void show_item_state(GtkWidget* item, const MenuNode& node);

// "CmdOrCtrl+Shift+K" in GTK's accelerator notation ("<Control><Shift>k"); "" when GTK
// cannot show it.
std::string gtk_accelerator(const std::string& accelerator);

}  // namespace ostrel::framework
