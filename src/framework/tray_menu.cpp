/*
 * Builds a dbusmenu tree from TrayMenuItem values and serves it at an object path. The root entry
 * stays the same for the menu's lifetime, and set_items swaps only its children. Each choosable
 * leaf carries its own Choice, so the choice callback receives the item's id.
 */
#include "framework/tray_menu.h"

#include <libdbusmenu-glib/client.h>
#include <libdbusmenu-glib/server.h>

namespace ostrel::framework {

namespace {

// Owned by the item's signal connection, so it lives exactly as long as the item can fire.
struct Choice {
    // A copy of the menu's callback, so each entry still works after set_items replaces the tree.
    std::function<void(const std::string&)> on_chosen;
    std::string id;
};

// Sets what an entry shows of `item`.
void show_item(DbusmenuMenuitem* entry, const TrayMenuItem& item) {
    // Separators get no label or enabled state; a toggle state is set only when checked holds a
    // value.
    if (item.separator)
        return;
    dbusmenu_menuitem_property_set(entry, DBUSMENU_MENUITEM_PROP_LABEL, item.text.c_str());
    dbusmenu_menuitem_property_set_bool(entry, DBUSMENU_MENUITEM_PROP_ENABLED, item.enabled);
    if (item.checked)
        dbusmenu_menuitem_property_set_int(entry, DBUSMENU_MENUITEM_PROP_TOGGLE_STATE,
                                           *item.checked
                                               ? DBUSMENU_MENUITEM_TOGGLE_STATE_CHECKED
                                               : DBUSMENU_MENUITEM_TOGGLE_STATE_UNCHECKED);
}

// Recurses into children: an entry with children becomes a submenu and gets no activation handler,
// and separators get none either.
void add_items(DbusmenuMenuitem* parent, const std::vector<TrayMenuItem>& items,
               const std::function<void(const std::string&)>& on_chosen) {
    for (const TrayMenuItem& item : items) {
        DbusmenuMenuitem* entry = dbusmenu_menuitem_new();
        if (item.separator)
            dbusmenu_menuitem_property_set(entry, DBUSMENU_MENUITEM_PROP_TYPE,
                                           DBUSMENU_CLIENT_TYPES_SEPARATOR);
        if (item.checked)
            dbusmenu_menuitem_property_set(entry, DBUSMENU_MENUITEM_PROP_TOGGLE_TYPE,
                                           DBUSMENU_MENUITEM_TOGGLE_CHECK);
        show_item(entry, item);
        if (!item.children.empty()) {
            dbusmenu_menuitem_property_set(entry, DBUSMENU_MENUITEM_PROP_CHILD_DISPLAY,
                                           DBUSMENU_MENUITEM_CHILD_DISPLAY_SUBMENU);
            add_items(entry, item.children, on_chosen);
        } else if (!item.separator) {
            // The destroy notify deletes the Choice once the handler is disconnected with its
            // entry, so each leaf's Choice lives as long as the entry.
            g_signal_connect_data(
                entry, DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED,
                G_CALLBACK(+[](DbusmenuMenuitem*, guint, gpointer data) {
                    auto* chosen = static_cast<Choice*>(data);
                    if (chosen->on_chosen)
                        chosen->on_chosen(chosen->id);
                }),
                new Choice{on_chosen, item.id},
                [](gpointer data, GClosure*) { delete static_cast<Choice*>(data); },
                GConnectFlags{});
        }
        // The entry is appended under its parent, and our own reference is released straight
        // after.
        dbusmenu_menuitem_child_append(parent, entry);
        g_object_unref(entry);
    }
}

}  // namespace

TrayMenu::TrayMenu(const std::string& object_path, const std::vector<TrayMenuItem>& items,
                   std::function<void(const std::string& item_id)> on_chosen)
    : server_(dbusmenu_server_new(object_path.c_str())),
      root_(dbusmenu_menuitem_new()),
      on_chosen_(std::move(on_chosen)) {
    dbusmenu_server_set_root(server_, root_);
    set_items(items);
}

void TrayMenu::set_items(const std::vector<TrayMenuItem>& items) {
    // Taking the children off the root frees them now; a new root would leave the old one to
    // the server's idle callback.
    GList* shown = g_list_copy(dbusmenu_menuitem_get_children(root_));
    for (GList* entry = shown; entry; entry = entry->next)
        dbusmenu_menuitem_child_delete(root_, static_cast<DbusmenuMenuitem*>(entry->data));
    g_list_free(shown);
    // Rebuilds from scratch with the callback given at construction.
    add_items(root_, items, on_chosen_);
}

// Releases the server before the root that it serves.
TrayMenu::~TrayMenu() {
    g_object_unref(server_);
    g_object_unref(root_);
}

}  // namespace ostrel::framework
