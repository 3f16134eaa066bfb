#include "framework/tray_menu.h"

#include <libdbusmenu-glib/server.h>

namespace ostrel::framework {

namespace {

// Owned by the item's signal connection, so it lives exactly as long as the item can fire.
struct Choice {
    std::function<void(const std::string&)> on_chosen;
    std::string id;
};

}  // namespace

TrayMenu::TrayMenu(const std::string& object_path, const std::vector<TrayMenuItem>& items,
                   std::function<void(const std::string& item_id)> on_chosen)
    : server_(dbusmenu_server_new(object_path.c_str())) {
    DbusmenuMenuitem* root = dbusmenu_menuitem_new();
    for (const TrayMenuItem& item : items) {
        DbusmenuMenuitem* entry = dbusmenu_menuitem_new();
        dbusmenu_menuitem_property_set(entry, DBUSMENU_MENUITEM_PROP_LABEL, item.text.c_str());
        dbusmenu_menuitem_property_set_bool(entry, DBUSMENU_MENUITEM_PROP_ENABLED, TRUE);
        g_signal_connect_data(
            entry, DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED,
            G_CALLBACK(+[](DbusmenuMenuitem*, guint, gpointer data) {
                auto* choice = static_cast<Choice*>(data);
                choice->on_chosen(choice->id);
            }),
            new Choice{on_chosen, item.id},
            [](gpointer data, GClosure*) { delete static_cast<Choice*>(data); }, GConnectFlags{});
        dbusmenu_menuitem_child_append(root, entry);
        g_object_unref(entry);
    }
    dbusmenu_server_set_root(server_, root);
    g_object_unref(root);
}

TrayMenu::~TrayMenu() {
    g_object_unref(server_);
}

}  // namespace ostrel::framework
