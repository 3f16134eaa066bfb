/*
 * Builds the GTK widget for one menu item from its MenuNode, refreshes that widget in place when
 * the node changes, and decides what choosing the item does. new_item_widget stores the item's
 * label and icon widgets on the item as object data, and show_item_state reads them back each time
 * it redraws the state. The signal connection of each activatable item owns an Activation, which
 * pairs the shared callback with a weak reference to the node, so a dropped node makes the item
 * inert. run_menu_item either performs a predefined action on the window through GTK and WebKit or
 * sends the page the item's id. gtk_accelerator turns the page's accelerator text into GTK
 * notation.
 */
#include "framework/plugins/gtk_menu.h"

#include "framework/app.h"
#include "framework/plugins/event_plugin.h"
#include "framework/plugins/menu_icons.h"
#include "framework/web_window.h"

namespace ostrel::framework {

namespace {

// What one item's activation needs; owned by the item's signal connection.
struct Activation {
    // Shared by every item built with the same callback; each item only holds a reference to it.
    std::shared_ptr<const MenuActivate> activate;
    // Weak, so that a widget does not keep alive a node the page has dropped; on_activate then
    // does nothing.
    std::weak_ptr<MenuNode> node;
};

// Flips a window state. A window not yet realized (no GdkWindow) counts as not in the state, so it
// gets `on`.
void toggle_state(GtkWindow* window, GdkWindowState state, void (*on)(GtkWindow*),
                  void (*off)(GtkWindow*)) {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    const bool set = gdk && (gdk_window_get_state(gdk) & state) != 0;
    (set ? off : on)(window);
}

void run_predefined(const std::string& action, WebWindow& window) {
    // Minimize only iconifies, while Maximize and Fullscreen toggle on the window's current state.
    // Every other name goes to WebKit as an editing command.
    if (action == "Minimize")
        gtk_window_iconify(window.gtk_window());
    else if (action == "Maximize")
        toggle_state(window.gtk_window(), GDK_WINDOW_STATE_MAXIMIZED, gtk_window_maximize,
                     gtk_window_unmaximize);
    else if (action == "Fullscreen")
        toggle_state(window.gtk_window(), GDK_WINDOW_STATE_FULLSCREEN, gtk_window_fullscreen,
                     gtk_window_unfullscreen);
    else  // the editing commands carry the action's own name
        webkit_web_view_execute_editing_command(window.web_view(), action.c_str());
}

void on_activate(GtkMenuItem* item, gpointer data) {
    auto* activation = static_cast<Activation*>(data);
    // The node was dropped after the widget was built, so the choice is ignored.
    auto node = activation->node.lock();
    if (!node)
        return;
    // The toggle GTK has just made is copied into the model first, so the callback and the page
    // see the new state.
    if (node->kind == MenuKind::Check)
        node->checked = gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item)) != FALSE;
    (*activation->activate)(*node);
}

// Where an item's parts are kept, for show_item_state.
constexpr const char* kLabelKey = "ostrel-menu-label";
constexpr const char* kIconKey = "ostrel-menu-icon";

}  // namespace

GtkWidget* new_item_widget(const MenuEntry& entry,
                           const std::shared_ptr<const MenuActivate>& activate) {
    const MenuNode& node = *entry.node;
    // A separator carries no label data, which is how show_item_state recognises it and leaves it
    // alone.
    if (node.kind == MenuKind::Predefined && node.predefined == "Separator")
        return gtk_separator_menu_item_new();
    // The label starts empty and gets its text from show_item_state. The child GTK makes here is
    // an accel label, which that function also relies on for the accelerator.
    GtkWidget* item = node.kind == MenuKind::Check ? gtk_check_menu_item_new_with_label("")
                                                   : gtk_menu_item_new_with_label("");
    GtkWidget* text = gtk_bin_get_child(GTK_BIN(item));
    g_object_set_data(G_OBJECT(item), kLabelKey, text);
    if (node.kind == MenuKind::Icon) {
        // A box of the icon and the text in place of the plain label.
        g_object_ref(text);
        // The extra reference keeps the label alive between its removal from the item and its
        // packing into the box.
        gtk_container_remove(GTK_CONTAINER(item), text);
        GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
        GtkWidget* icon = gtk_image_new();
        gtk_widget_set_no_show_all(icon, TRUE);  // shown only while there is an icon
        // Stored so that later refreshes can set the icon or hide it.
        g_object_set_data(G_OBJECT(item), kIconKey, icon);
        gtk_box_pack_start(GTK_BOX(box), icon, FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(box), text, TRUE, TRUE, 0);
        // The box now holds the label, so the temporary reference is dropped.
        g_object_unref(text);
        gtk_container_add(GTK_CONTAINER(item), box);
    }
    show_item_state(item, node);
    if (node.kind != MenuKind::Submenu)
        // Connected after the state is set: setting a check item's state activates it.
        g_signal_connect_data(
            item, "activate", G_CALLBACK(on_activate), new Activation{activate, entry.node},
            [](gpointer data, GClosure*) { delete static_cast<Activation*>(data); },
            GConnectFlags{});
    return item;
}

void run_menu_item(App& app, const std::string& window_label, const MenuNode& node) {
    if (node.kind == MenuKind::Predefined) {
        // A window that is gone, or that is not a web window, makes the predefined item do
        // nothing.
        if (auto* window = dynamic_cast<WebWindow*>(app.window(window_label)))
            run_predefined(node.predefined, *window);
        return;
    }
    // Every other kind, check and icon items included, reaches the page as an event that carries
    // only the node's id.
    emit_to_page(app, "ostrel://menu", nlohmann::ordered_json{{"id", node.id}});
}

void show_item_state(GtkWidget* item, const MenuNode& node) {
    auto* text = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(item), kLabelKey));
    if (!text)
        return;                                              // a separator
    gtk_label_set_text(GTK_LABEL(text), node.text.c_str());  // no mnemonic: the text as given
    gtk_widget_set_sensitive(item, node.enabled);
    if (node.kind == MenuKind::Check) {
        // The page set it: no activation, and so no event back to the page.
        g_signal_handlers_block_matched(item, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                        reinterpret_cast<gpointer>(on_activate), nullptr);
        gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), node.checked);
        // Unblocked right after, so the user's own toggles still reach on_activate; matching by
        // function leaves any other handler untouched.
        g_signal_handlers_unblock_matched(item, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                          reinterpret_cast<gpointer>(on_activate), nullptr);
    }
    guint key = 0;
    GdkModifierType mods{};
    // An accelerator GTK cannot show converts to "", which leaves key 0 and no modifiers and
    // clears any accelerator shown before.
    if (const std::string accel = gtk_accelerator(node.accelerator); !accel.empty())
        gtk_accelerator_parse(accel.c_str(), &key, &mods);
    gtk_accel_label_set_accel(GTK_ACCEL_LABEL(text), key, mods);
    if (auto* icon = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(item), kIconKey))) {
        // Only Icon items have the icon widget. An absent or malformed image hides the widget
        // instead of drawing it.
        const bool shown = node.icon && node.icon->well_formed();
        if (shown) {
            GdkPixbuf* pixbuf = menu_icons().pixbuf(node.icon);
            gtk_image_set_from_pixbuf(GTK_IMAGE(icon), pixbuf);
            // The cache hands out a new reference and the image widget takes its own, so this one
            // is released.
            g_object_unref(pixbuf);
        }
        gtk_widget_set_visible(icon, shown);
    }
}

// Example: "CmdOrCtrl+Shift+K" splits at each '+'. "CmdOrCtrl" falls to the last branch and
// becomes "<Control>", "Shift" becomes "<Shift>", and the final "K" is lowered, giving
// "<Control><Shift>k".
std::string gtk_accelerator(const std::string& accelerator) {
    if (accelerator.empty())
        return "";
    std::string out;
    std::size_t start = 0;
    while (true) {
        const std::size_t plus = accelerator.find('+', start);
        // With no '+' left, npos − start exceeds the length, and substr takes the rest.
        const std::string part = accelerator.substr(start, plus - start);
        if (plus == std::string::npos) {
            // A one-character key is lowered; longer names such as "F5" pass through unchanged.
            out += part.size() == 1 ? std::string(1, static_cast<char>(g_ascii_tolower(part[0])))
                                    : part;
            break;
        }
        gchar* lower = g_ascii_strdown(part.c_str(), -1);
        const std::string mod = lower;
        g_free(lower);
        // Modifiers are compared case-insensitively. Any other modifier, Ctrl, Control and
        // CmdOrCtrl among them, becomes <Control>.
        if (mod == "shift")
            out += "<Shift>";
        else if (mod == "alt" || mod == "option")
            out += "<Alt>";
        else if (mod == "super" || mod == "meta" || mod == "cmd" || mod == "command")
            out += "<Super>";
        else
            out += "<Control>";
        start = plus + 1;
    }
    guint key = 0;
    gtk_accelerator_parse(out.c_str(), &key, nullptr);
    // GTK's own parse decides: when it finds no key in the result, "" is returned and no
    // accelerator is shown.
    return key ? out : "";
}

}  // namespace ostrel::framework
