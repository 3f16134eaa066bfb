/*
 * Registers the "menu" commands, through which the page builds menus, submenus and items, arranges
 * them, shows them as window menu bars or popups, and changes their state. Nodes live in the
 * page's resource table, and every call looks them up by resource id and kind name. The plugin
 * keeps which menu each window shows, the built bar of each window, and the built popups. A change
 * to a holder's items goes through changed, which syncs or rebuilds bars; a change to one item
 * goes through updated, which patches that item's widgets in bars and popups. Choosing an item
 * calls back through activation into run_menu_item.
 */
#include <map>
#include <tuple>
#include <utility>

#include "framework/app.h"
#include "framework/plugins/builtin_plugins.h"
#include "framework/plugins/command_plugin.h"
#include "framework/plugins/gtk_menu.h"
#include "framework/plugins/image_resource.h"
#include "framework/plugins/menu_model.h"
#include "framework/plugins/menu_resource.h"
#include "framework/plugins/menu_tree.h"
#include "framework/plugins/page_resources.h"
#include "framework/plugins/popup_menus.h"
#include "framework/plugins/window_target.h"
#include "framework/web_window.h"

namespace ostrel::framework {

namespace {

using Json = nlohmann::ordered_json;

// The page's handle on an item: its resource id, its id and its kind name.
Json reference(const MenuEntry& entry) {
    return Json::array({entry.rid, entry.node->id, menu_kind_name(entry.node->kind)});
}

// Just the resource id and the id, for replies that name a menu.
Json rid_and_id(const MenuEntry& entry) {
    return Json::array({entry.rid, entry.node->id});
}

// The node under `rid`, which the page says is of kind `kind`.
MenuEntry node_arg(App& app, const PluginArgs& args) {
    const std::uint32_t rid = args.rid("rid");
    const std::string kind = args.text("kind");
    // The kind name is first checked against the known names; menu_entry then checks it against
    // the node's actual kind.
    if (!menu_kind_from_name(kind))
        throw args.invalid("kind", "unknown menu kind " + kind);
    return menu_entry(app, rid, kind);
}

MenuEntry holder_arg(App& app, const PluginArgs& args) {
    MenuEntry entry = node_arg(app, args);
    // Only Menu and Submenu nodes hold items.
    if (!entry.node->holds_items())
        throw CommandFailure(std::string("a ") + menu_kind_name(entry.node->kind) +
                             " holds no items");
    return entry;
}

MenuEntry text_item_arg(App& app, const PluginArgs& args) {
    MenuEntry entry = node_arg(app, args);
    // Every kind but Menu has text.
    if (!entry.node->has_text())
        throw CommandFailure("a Menu has no text of its own");
    return entry;
}

MenuEntry kind_arg(App& app, const PluginArgs& args, MenuKind kind) {
    MenuEntry entry = node_arg(app, args);
    // The kind must match exactly, e.g. is_checked on a MenuItem fails.
    if (entry.node->kind != kind)
        throw CommandFailure(std::string("only a ") + menu_kind_name(kind) + " item has this");
    return entry;
}

// `items`: one [rid, kind] pair or a list of them.
std::vector<MenuEntry> items_arg(App& app, const PluginArgs& args, std::string_view key) {
    const nlohmann::json& value = args.value(key);
    const auto pair = [&](const nlohmann::json& item) {
        // Each pair is validated in full before the lookup.
        if (!item.is_array() || item.size() != 2 || !rid_of(item[0]) || !item[1].is_string())
            throw args.invalid(key, "expected [rid, kind] pairs, found " + item.dump());
        return menu_entry(app, *rid_of(item[0]), item[1].get<std::string>());
    };
    if (!value.is_array())
        throw args.invalid(key, "expected [rid, kind] pairs, got " + json_kind(value));
    std::vector<MenuEntry> entries;
    // A first element that is not an array means the value is itself one pair, e.g. [5, "Check"].
    // Otherwise each element is a pair, as in [[5, "Check"], [6, "Icon"]], and an empty list gives
    // no entries.
    if (!value.empty() && !value[0].is_array())
        entries.push_back(pair(value));
    else
        for (const nlohmann::json& item : value)
            entries.push_back(pair(item));
    return entries;
}

std::size_t position_arg(const PluginArgs& args) {
    const std::int64_t position = args.integer("position");
    // Negative positions are refused; large ones are clamped by insert.
    if (position < 0)
        throw args.invalid("position", "expected a position from 0");
    return static_cast<std::size_t>(position);
}

std::string accelerator_of(const PluginArgs& args, std::string_view key) {
    // A missing accelerator reads as "", which is valid and means none.
    const std::string accelerator = args.optional_text(key).value_or("");
    if (!is_valid_accelerator(accelerator))
        throw args.invalid(key, "not an accelerator: " + accelerator);
    return accelerator;
}

// `shown`: the menus on screen, which may hold `menu` and must stay within the limit too.
void place(MenuNode& menu, std::size_t position, const std::vector<MenuEntry>& entries,
           const std::vector<const MenuNode*>& shown = {}) {
    try {
        menu.insert(position, entries, shown);
    } catch (const std::invalid_argument& e) {
        // The model's invalid_argument reaches the page as a command failure with the same text.
        throw CommandFailure(e.what());
    }
}

// The node a `new` call describes; the page's options are those of its kind.
std::shared_ptr<MenuNode> node_from_options(App& app, MenuKind kind, const PluginArgs& options) {
    auto node = std::make_shared<MenuNode>();
    node->kind = kind;
    node->id = options.optional_text("id").value_or("");
    node->text = options.optional_text("text").value_or("");
    // Enabled unless the page says otherwise; checked only when given and true.
    node->enabled = options.find("enabled") ? options.boolean("enabled") : true;
    node->accelerator = accelerator_of(options, "accelerator");
    if (kind == MenuKind::Check)
        node->checked = options.find("checked") && options.boolean("checked");
    if (kind == MenuKind::Icon)
        node->icon = image_arg(app, options, "icon");
    if (kind == MenuKind::Predefined) {
        const nlohmann::json& item = options.value("item");
        // The item may be a name such as "Copy", or an object with a single key that is the name.
        // Anything else gives "" and is refused, with the JSON shown in the message.
        const std::string name = item.is_string()                       ? item.get<std::string>()
                                 : item.is_object() && item.size() == 1 ? item.begin().key()
                                                                        : "";
        if (!is_offered_predefined(name))
            throw CommandFailure("the predefined menu item " + (name.empty() ? item.dump() : name) +
                                 " is not available on Linux");
        node->predefined = name;
        // An item without text is labelled with its action's name.
        if (node->text.empty())
            node->text = name;
    }
    if (node->holds_items() && options.find("items"))
        place(*node, 0, items_arg(app, options, "items"));
    return node;
}

class MenuPlugin final : public CommandPlugin {
  public:
    MenuPlugin() : CommandPlugin("menu") {
        command("new", [](App& app, const Call&, const PluginArgs& args) {
            const std::string kind_name = args.text("kind");
            const auto kind = menu_kind_from_name(kind_name);
            if (!kind)
                throw args.invalid("kind", "unknown menu kind " + kind_name);
            const nlohmann::json* options = args.find("options");
            if (options && !options->is_object())
                throw args.invalid("options", "expected an object, got " + json_kind(*options));
            // The options are read through their own PluginArgs, an empty object when none are
            // given, so each option is validated like a top-level argument.
            const PluginArgs option_args(args.command_key(),
                                         Payload(options ? *options : nlohmann::json::object()));
            auto node = node_from_options(app, *kind, option_args);
            const std::uint32_t rid = page_resources(app).add(node);
            // The id defaults to the resource id as text, which is known only after the node is
            // added.
            if (node->id.empty())
                node->id = std::to_string(rid);
            return rid_and_id({rid, node});
        });
        command("append", [this](App& app, const Call&, const PluginArgs& args) {
            MenuEntry menu = holder_arg(app, args);
            // The menus on screen are passed so that growing a submenu they hold cannot take them
            // past the limit either.
            place(*menu.node, menu.node->items.size(), items_arg(app, args, "items"),
                  shown_menus());
            return changed(app, *menu.node);
        });
        command("prepend", [this](App& app, const Call&, const PluginArgs& args) {
            MenuEntry menu = holder_arg(app, args);
            place(*menu.node, 0, items_arg(app, args, "items"), shown_menus());
            return changed(app, *menu.node);
        });
        command("insert", [this](App& app, const Call&, const PluginArgs& args) {
            MenuEntry menu = holder_arg(app, args);
            place(*menu.node, position_arg(args), items_arg(app, args, "items"), shown_menus());
            return changed(app, *menu.node);
        });
        command("remove", [this](App& app, const Call&, const PluginArgs& args) {
            MenuEntry menu = holder_arg(app, args);
            const std::vector<MenuEntry> item = items_arg(app, args, "item");
            // Only one item may be named; a list of several, or an item this menu does not hold,
            // fails.
            if (item.size() != 1 || !menu.node->remove(item[0].rid))
                throw CommandFailure("the item is not in this menu");
            return changed(app, *menu.node);
        });
        command("remove_at", [this](App& app, const Call&, const PluginArgs& args) {
            MenuEntry menu = holder_arg(app, args);
            const std::size_t position = position_arg(args);
            // A position past the end removes nothing and answers null.
            if (position >= menu.node->items.size())
                return Json();
            const MenuEntry removed = menu.node->items[position];
            menu.node->items.erase(menu.node->items.begin() +
                                   static_cast<std::ptrdiff_t>(position));
            // The bars are brought up to date before the removed item's reference is returned.
            changed(app, *menu.node);
            return reference(removed);
        });
        command("items", [](App& app, const Call&, const PluginArgs& args) {
            Json out = Json::array();
            for (const MenuEntry& entry : holder_arg(app, args).node->items)
                out.push_back(reference(entry));
            return out;
        });
        command("get", [](App& app, const Call&, const PluginArgs& args) {
            const MenuEntry menu = holder_arg(app, args);
            const std::string id = args.text("id");
            // Only the direct items are searched, and the first with the id wins; no match answers
            // null.
            for (const MenuEntry& entry : menu.node->items)
                if (entry.node->id == id)
                    return reference(entry);
            return Json();
        });
        command("popup", [this](App& app, const Call& call, const PluginArgs& args) {
            const MenuEntry menu = holder_arg(app, args);
            WebWindow& window = target_window(app, call, args, "window");
            // The menu must be within the shown-items limit before any widget is built.
            buildable(*menu.node);
            popup(app, menu, window, args);
            return Json();
        });
        command("create_default", [](App& app, const Call&, const PluginArgs&) {
            return rid_and_id(default_menu(app));
        });
        command("set_as_app_menu", [this](App& app, const Call&, const PluginArgs& args) {
            const MenuEntry menu = kind_arg(app, args, MenuKind::Menu);
            buildable(*menu.node);
            // The reply is the menu set before, or null when there was none.
            Json previous = app_menu_ ? rid_and_id(*app_menu_) : Json();
            app_menu_ = menu;
            // Linux has no application-wide menu: every window shows it.
            for (Window* w : app.windows())
                window_menus_[w->label()] = menu;
            // The menu contains itself, so changed builds it for every window that shows it.
            changed(app, *menu.node);
            return previous;
        });
        command("set_as_window_menu", [this](App& app, const Call& call, const PluginArgs& args) {
            const MenuEntry menu = kind_arg(app, args, MenuKind::Menu);
            buildable(*menu.node);
            WebWindow& window = target_window(app, call, args, "window");
            auto found = window_menus_.find(window.label());
            Json previous = found == window_menus_.end() ? Json() : rid_and_id(found->second);
            window_menus_[window.label()] = menu;
            changed(app, *menu.node);
            return previous;
        });
        command("text", [](App& app, const Call&, const PluginArgs& args) {
            return Json(text_item_arg(app, args).node->text);
        });
        command("set_text", [this](App& app, const Call&, const PluginArgs& args) {
            const MenuEntry item = text_item_arg(app, args);
            // Text, enabled state, accelerator, checked state and icon each change one node, so
            // only that node's widgets are refreshed.
            item.node->text = args.text("text");
            return updated(*item.node);
        });
        command("is_enabled", [](App& app, const Call&, const PluginArgs& args) {
            return Json(text_item_arg(app, args).node->enabled);
        });
        command("set_enabled", [this](App& app, const Call&, const PluginArgs& args) {
            const MenuEntry item = text_item_arg(app, args);
            item.node->enabled = args.boolean("enabled");
            return updated(*item.node);
        });
        command("set_accelerator", [this](App& app, const Call&, const PluginArgs& args) {
            MenuEntry item = text_item_arg(app, args);
            // text_item_arg lets a Submenu through, so it is refused here.
            if (item.node->holds_items())
                throw CommandFailure("a Submenu has no accelerator");
            item.node->accelerator = accelerator_of(args, "accelerator");
            return updated(*item.node);
        });
        not_on_linux("set_as_windows_menu_for_nsapp", "macOS");
        not_on_linux("set_as_help_menu_for_nsapp", "macOS");
        command("is_checked", [](App& app, const Call&, const PluginArgs& args) {
            return Json(kind_arg(app, args, MenuKind::Check).node->checked);
        });
        command("set_checked", [this](App& app, const Call&, const PluginArgs& args) {
            const MenuEntry item = kind_arg(app, args, MenuKind::Check);
            item.node->checked = args.boolean("checked");
            return updated(*item.node);
        });
        command("set_icon", [this](App& app, const Call&, const PluginArgs& args) {
            const MenuEntry item = kind_arg(app, args, MenuKind::Icon);
            item.node->icon = image_arg(app, args, "icon");
            return updated(*item.node);
        });
    }

    // The weak pointer on a popup that outlives the plugin is removed, so GTK does not clear a
    // member that no longer exists.
    ~MenuPlugin() override { watch_popup(nullptr); }

    // The popups built for a page that is gone are dropped by window label.
    void on_page_gone(App&, const std::string& label) override { popups_.forget(label); }

  private:
    // Only window menus count as shown; one menu set on several windows appears once per window.
    std::vector<const MenuNode*> shown_menus() const {
        std::vector<const MenuNode*> shown;
        for (const auto& [label, menu] : window_menus_)
            shown.push_back(menu.node.get());
        return shown;
    }

    // What choosing an item of a menu in the window `label` does.
    std::shared_ptr<const MenuActivate> activation(App& app, const std::string& label) {
        // `app` and `this` are captured by reference, the label by value.
        return std::make_shared<const MenuActivate>([this, &app, label](MenuNode& node) {
            if (node.kind == MenuKind::Check)
                updated(node);  // the other menus that show it
            run_menu_item(app, label, node);
        });
    }

    // Window menus show the model as it is now: a change of items builds, moves or destroys
    // the widgets of those items alone; a window given another menu gets it built anew...
    Json changed(App& app, const MenuNode& holder) {
        for (const auto& [label, menu] : window_menus_) {
            // A label whose window is gone, or is not a web window, is skipped and its bar left as
            // it is.
            auto* window = dynamic_cast<WebWindow*>(app.window(label));
            if (!window)
                continue;
            // For a window with no bar yet, the map entry is made empty.
            std::unique_ptr<MenuTree>& bar = bars_[label];
            // A live bar still rooted at this window's menu is synced in place.
            if (bar && !bar->gone() && bar->root() == menu.node) {
                bar->sync();
            } else if (menu.node->contains(&holder)) {
                auto built = std::make_unique<MenuTree>(menu.node, gtk_menu_bar_new(),
                                                        activation(app, label));
                // The new bar goes to the window before the tree it replaces is released by the
                // assignment.
                window->set_menu_bar(built->widget());
                bar = std::move(built);
            }
        }
        return Json();
    }

    // ...and only the item's own widgets updated when one item changes.
    Json updated(const MenuNode& item) {
        for (const auto& [label, bar] : bars_)
            if (bar)
                bar->update(item);
        popups_.update(item);
        return Json();
    }

    // One popup menu at a time, as on every desktop: a new one closes the one before, and a
    // menu popped up again moves to the new place. Each is kept, built, for its next popup.
    void popup(App& app, const MenuEntry& menu, WebWindow& window, const PluginArgs& args) {
        GtkWidget* view = GTK_WIDGET(window.web_view());
        GdkWindow* surface = gtk_widget_get_window(view);
        // A web view not yet realized has no GdkWindow to place a menu on.
        if (!surface)
            throw CommandFailure("the window \"" + window.label() + "\" is not on screen yet");
        GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(view));
        GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
        GdkRectangle at{0, 0, 1, 1};
        if (const nlohmann::json* position = args.find("at")) {
            const auto [x, y, physical] = point_of(*position, args);
            // Physical coordinates are divided by the scale factor, so {"Physical": {x: 300, y:
            // 120}} at scale 2 gives 150, 60. Logical ones are used as given, with any fraction
            // cut off.
            const int scale = physical ? gtk_widget_get_scale_factor(view) : 1;
            at.x = static_cast<int>(x / scale);
            at.y = static_cast<int>(y / scale);
        } else if (pointer) {
            // Without "at", the menu opens at the pointer, relative to the web view; with no
            // pointer at all, at the view's top-left corner.
            gdk_window_get_device_position(surface, pointer, &at.x, &at.y, nullptr);
        }
        GtkMenu* shown = GTK_MENU(
            popups_.menu(menu.node, window.label(), [&] { return activation(app, window.label()); })
                .widget());
        // A different popup still showing is closed first; the same menu shown again is simply
        // moved by the popup call below.
        if (open_popup_ && open_popup_ != GTK_WIDGET(shown) && gtk_widget_get_visible(open_popup_))
            gtk_menu_popdown(GTK_MENU(open_popup_));
        // The menu is attached to this window's view. It is first detached from any view it was
        // attached to before, e.g. when it was last popped up over another window.
        if (gtk_menu_get_attach_widget(shown) != view) {
            if (gtk_menu_get_attach_widget(shown))
                gtk_menu_detach(shown);
            gtk_menu_attach_to_widget(shown, view, nullptr);
        }
        // The page's call is no GTK event: a press of the pointer stands in as the menu's
        // trigger, so that it can take the pointer and keyboard as a context menu does.
        GdkEvent* trigger = gdk_event_new(GDK_BUTTON_PRESS);
        // gdk_event_free releases the event's window, so the event takes its own reference here.
        trigger->button.window = GDK_WINDOW(g_object_ref(surface));
        trigger->button.time = GDK_CURRENT_TIME;
        trigger->button.button = GDK_BUTTON_SECONDARY;
        if (pointer)
            gdk_event_set_device(trigger, pointer);
        gtk_menu_popup_at_rect(shown, surface, &at, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST,
                               trigger);
        gdk_event_free(trigger);
        // Remembered so that the next popup can close it.
        watch_popup(GTK_WIDGET(shown));
    }

    // Follows the popup menu last shown, until it is gone.
    void watch_popup(GtkWidget* widget) {
        // The previous registration is removed first, so GTK does not later clear the field after
        // it points elsewhere.
        if (open_popup_)
            g_object_remove_weak_pointer(G_OBJECT(open_popup_),
                                         reinterpret_cast<gpointer*>(&open_popup_));
        open_popup_ = widget;
        // GTK sets open_popup_ to null when the watched widget is finalized.
        if (open_popup_)
            g_object_add_weak_pointer(G_OBJECT(open_popup_),
                                      reinterpret_cast<gpointer*>(&open_popup_));
    }

    // {"Logical": {x, y}} or {"Physical": {x, y}}.
    static std::tuple<double, double, bool> point_of(const nlohmann::json& value,
                                                     const PluginArgs& args) {
        // "Logical" is tried before "Physical"; a unit whose x and y are not both numbers is
        // passed over.
        for (const char* unit : {"Logical", "Physical"}) {
            if (!value.is_object() || !value.contains(unit))
                continue;
            const nlohmann::json& p = value[unit];
            if (p.is_object() && p.contains("x") && p.contains("y") && p["x"].is_number() &&
                p["y"].is_number())
                return {p["x"].get<double>(), p["y"].get<double>(), unit[0] == 'P'};
        }
        throw args.invalid("at", "expected {\"Logical\": {x, y}} or {\"Physical\": {x, y}}");
    }

    // Edit and Window submenus of what GTK does itself.
    static MenuEntry default_menu(App& app) {
        const auto add = [&](std::shared_ptr<MenuNode> node) {
            const std::uint32_t rid = page_resources(app).add(node);
            // Each node gets its resource id as its id, as the page's new command does.
            if (node->id.empty())
                node->id = std::to_string(rid);
            return MenuEntry{rid, node};
        };
        const auto predefined = [&](const char* action) {
            auto node = std::make_shared<MenuNode>();
            node->kind = MenuKind::Predefined;
            node->predefined = node->text = action;
            return add(node);
        };
        const auto submenu = [&](const char* text, std::initializer_list<const char*> actions) {
            auto node = std::make_shared<MenuNode>();
            node->kind = MenuKind::Submenu;
            node->text = text;
            // The items are set directly, not through insert. The whole menu shows 3 submenus and
            // 7 + 1 + 2 items, 13 in all.
            for (const char* action : actions)
                node->items.push_back(predefined(action));
            return add(node);
        };
        auto menu = std::make_shared<MenuNode>();
        menu->kind = MenuKind::Menu;
        menu->items = {
            submenu("Edit", {"Undo", "Redo", "Separator", "Cut", "Copy", "Paste", "SelectAll"}),
            submenu("View", {"Fullscreen"}),
            submenu("Window", {"Minimize", "Maximize"}),
        };
        // The menu is added last, after all its submenus and items.
        return add(menu);
    }

    // Kept only to answer the next set_as_app_menu with the menu it replaces.
    std::optional<MenuEntry> app_menu_;
    // The menu each window shows, by window label.
    std::map<std::string, MenuEntry> window_menus_;
    std::map<std::string, std::unique_ptr<MenuTree>> bars_;  // by window
    PopupMenus popups_;
    // The popup last shown, nulled by GTK once the widget is gone.
    GtkWidget* open_popup_ = nullptr;
};

}  // namespace

MenuEntry menu_entry(App& app, std::uint32_t rid, const std::string& kind) {
    auto node = page_resources(app).get<MenuNode>(rid);
    if (!node)
        throw CommandFailure("there is no menu item with resource id " + std::to_string(rid));
    // The kind name must match the node's exactly, e.g. a Check asked for as "MenuItem" is
    // refused.
    if (kind != menu_kind_name(node->kind))
        throw CommandFailure("the menu item with resource id " + std::to_string(rid) + " is a " +
                             menu_kind_name(node->kind) + ", not a " + kind);
    return {rid, node};
}

const MenuNode& buildable(const MenuNode& menu) {
    try {
        // The count error becomes a command failure; the menu itself is returned so the check can
        // wrap an expression.
        check_shown_item_count(menu);
    } catch (const std::invalid_argument& e) {
        throw CommandFailure(e.what());
    }
    return menu;
}

std::unique_ptr<Plugin> make_menu_plugin() {
    return std::make_unique<MenuPlugin>();
}

}  // namespace ostrel::framework
