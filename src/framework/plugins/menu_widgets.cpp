/*
 * Tracks, per menu node, the item widgets built for it, so update reaches each one through
 * show_item_state. add records the pair, tags the widget with its node and connects a destroy
 * handler. That handler finds the node through the tag and erases that widget's entry alone. The
 * destructor disconnects the handlers so they never reach a destroyed tracker.
 */
#include "framework/plugins/menu_widgets.h"

#include "framework/plugins/gtk_menu.h"

namespace ostrel::framework {

namespace {

constexpr const char* kNodeKey = "ostrel-menu-node";

}  // namespace

MenuWidgets::~MenuWidgets() {
    for (const auto& [node, item] : items_)
        g_signal_handlers_disconnect_by_data(item, this);
}

void MenuWidgets::add(const MenuNode& node, GtkWidget* item) {
    items_.emplace(&node, item);
    // The tag lets on_destroy find the node's bucket from the widget alone.
    g_object_set_data(G_OBJECT(item), kNodeKey, const_cast<MenuNode*>(&node));
    g_signal_connect(item, "destroy", G_CALLBACK(on_destroy), this);
}

void MenuWidgets::update(const MenuNode& node) const {
    const auto [first, last] = items_.equal_range(&node);
    for (auto it = first; it != last; ++it)
        show_item_state(it->second, node);
}

void MenuWidgets::on_destroy(GtkWidget* item, gpointer self) {
    auto& items = static_cast<MenuWidgets*>(self)->items_;
    const auto* node = static_cast<const MenuNode*>(g_object_get_data(G_OBJECT(item), kNodeKey));
    const auto [first, last] = items.equal_range(node);
    for (auto it = first; it != last; ++it)
        if (it->second == item)
            return static_cast<void>(items.erase(it));
}

}  // namespace ostrel::framework
