/*
 * Registers the "tray" commands that create, change and remove the page's panel tray icons. create
 * builds TrayIconSettings from the options, creates the TrayIcon, adds it as a page resource and
 * records its id and rid in by_id_. by_id_ holds only weak pointers, so an icon whose resource has
 * been closed shows as expired. The setter commands look the icon up by rid on every call. Menu
 * item and icon clicks go back to the page as events, and on_exit takes the icons off the panel.
 */
#include <map>

#include "framework/app.h"
#include "framework/plugins/builtin_plugins.h"
#include "framework/plugins/command_plugin.h"
#include "framework/plugins/event_plugin.h"
#include "framework/plugins/image_resource.h"
#include "framework/plugins/menu_resource.h"
#include "framework/plugins/page_resources.h"
#include "framework/tray_icon.h"

namespace ostrel::framework {

namespace {

using Json = nlohmann::ordered_json;

// A tray icon made by the page; it leaves the panel when its resource is closed.
struct TrayResource : Resource {
    // The page's own id, or the rid as text when the page gave none.
    std::string id;
    std::unique_ptr<TrayIcon> icon;
    std::string temp_dir_path;  // kept for the page: the icon travels as pixels, not files
};

// Converts a menu tree recursively. A separator is a Predefined node named "Separator", checked is
// set only for Check nodes, and children are filled only for Submenu nodes.
std::vector<TrayMenuItem> tray_items(const MenuNode& menu) {
    std::vector<TrayMenuItem> items;
    for (const MenuEntry& entry : menu.items) {
        const MenuNode& node = *entry.node;
        TrayMenuItem item;
        item.id = node.id;
        item.text = node.text;
        item.enabled = node.enabled;
        item.separator = node.kind == MenuKind::Predefined && node.predefined == "Separator";
        if (node.kind == MenuKind::Check)
            item.checked = node.checked;
        if (node.kind == MenuKind::Submenu)
            item.children = tray_items(node);
        items.push_back(std::move(item));
    }
    return items;
}

// The tray holds its own pixels: the panel reads them in its own form.
std::optional<RgbaImage> tray_image(const std::shared_ptr<const RgbaImage>& image) {
    // The pixels are copied out of the shared image. A null image gives no image.
    return image ? std::optional<RgbaImage>(*image) : std::nullopt;
}

// `menu`: the [rid, kind] of a Menu or Submenu, or null for none.
std::vector<TrayMenuItem> menu_arg(App& app, const PluginArgs& args) {
    // An absent or null "menu" gives an empty item list.
    const nlohmann::json* value = args.find("menu");
    if (!value)
        return {};
    // The value must be exactly two elements: a valid rid and a kind string, such as [7, "Menu"].
    if (!value->is_array() || value->size() != 2 || !rid_of((*value)[0]) ||
        !(*value)[1].is_string())
        throw args.invalid("menu", "expected [rid, kind] of a menu, got " + value->dump());
    const MenuEntry menu = menu_entry(app, *rid_of((*value)[0]), (*value)[1].get<std::string>());
    // Only nodes that hold items are accepted; any other node is refused.
    if (!menu.node->holds_items())
        throw args.invalid("menu", "expected a Menu or Submenu");
    return tray_items(buildable(*menu.node));
}

const char* button_name(MouseButton button) {
    switch (button) {
        case MouseButton::Left:
            return "Left";
        case MouseButton::Right:
            return "Right";
        case MouseButton::Middle:
            return "Middle";
    }
    // Reached only for a value outside the three enumerators, which yields an empty name.
    return "";
}

class TrayPlugin final : public CommandPlugin {
  public:
    TrayPlugin() : CommandPlugin("tray") {
        command("new", [this](App& app, const Call&, const PluginArgs& args) {
            // Absent or null options become an empty object. A second PluginArgs under the same
            // command key reads inside the options, so its failures still name this command.
            const nlohmann::json* options = args.find("options");
            if (options && !options->is_object())
                throw args.invalid("options", "expected an object, got " + json_kind(*options));
            const PluginArgs opts(args.command_key(),
                                  Payload(options ? *options : nlohmann::json::object()));
            return create(app, opts);
        });
        command("get_by_id", [this](App&, const Call&, const PluginArgs& args) {
            auto found = by_id_.find(args.text("id"));
            // Gives null when the id was never registered or its resource has since been closed,
            // and the rid otherwise.
            return found == by_id_.end() || found->second.tray.expired() ? Json()
                                                                         : Json(found->second.rid);
        });
        command("remove_by_id", [this](App& app, const Call&, const PluginArgs& args) {
            const std::string id = args.text("id");
            auto found = by_id_.find(id);
            if (found == by_id_.end() || found->second.tray.expired())
                throw CommandFailure("there is no tray icon with id \"" + id + "\"");
            // Closing the page resource is what removes the icon. The map entry is dropped
            // afterwards.
            page_resources(app).close(found->second.rid);
            by_id_.erase(found);
            return Json();
        });
        setter("set_icon", [](App& app, TrayResource& tray, const PluginArgs& args) {
            tray.icon->set_image(tray_image(image_arg(app, args, "icon")));
        });
        setter("set_menu", [](App& app, TrayResource& tray, const PluginArgs& args) {
            if (auto refusal = tray.icon->set_menu(menu_arg(app, args)))
                throw CommandFailure(*refusal);
        });
        setter("set_tooltip", [](App&, TrayResource& tray, const PluginArgs& args) {
            // An absent or null tooltip is passed on as an empty string.
            tray.icon->set_tooltip(args.optional_text("tooltip").value_or(""));
        });
        setter("set_title", [](App&, TrayResource& tray, const PluginArgs& args) {
            tray.icon->set_title(args.optional_text("title").value_or(""));
        });
        setter("set_visible", [](App&, TrayResource& tray, const PluginArgs& args) {
            tray.icon->set_visible(args.boolean("visible"));
        });
        setter("set_temp_dir_path", [](App&, TrayResource& tray, const PluginArgs& args) {
            // Only stored on the resource: the icon itself is handed to the panel as pixels.
            tray.temp_dir_path = args.optional_text("path").value_or("");
        });
        not_on_linux("set_icon_as_template", "macOS");
        not_on_linux("set_icon_with_as_template", "macOS");
        not_on_linux("set_show_menu_on_left_click", "macOS and Windows");
    }

    // Resetting the icon while the resource stays alive means any later setter call finds no icon
    // and fails.
    void on_exit(App&) override {
        // Off the panel before the process ends.
        for (auto& [id, known] : by_id_)
            if (auto tray = known.tray.lock())
                tray->icon.reset();
    }

  private:
    // The rid under which an id was registered. The weak pointer expires once the page resource is
    // closed.
    struct Known {
        std::uint32_t rid;
        std::weak_ptr<TrayResource> tray;
    };

    using Setter = void (*)(App&, TrayResource&, const PluginArgs&);
    // The shared wrapper for every command that changes one icon. The body runs only with a
    // resource that exists and still has its icon.
    void setter(const std::string& name, Setter body) {
        command(name, [body](App& app, const Call&, const PluginArgs& args) {
            const std::uint32_t rid = args.rid("rid");
            auto tray = page_resources(app).get<TrayResource>(rid);
            if (!tray || !tray->icon)
                throw CommandFailure("there is no tray icon with resource id " +
                                     std::to_string(rid));
            body(app, *tray, args);
            return Json();
        });
    }

    Json create(App& app, const PluginArgs& opts) {
        auto tray = std::make_shared<TrayResource>();
        tray->id = opts.optional_text("id").value_or("");
        // An id is refused only while its earlier icon is still alive; an expired entry is
        // overwritten further down.
        if (!tray->id.empty() && by_id_.count(tray->id) && !by_id_[tray->id].tray.expired())
            throw CommandFailure("a tray icon with id \"" + tray->id + "\" exists already");
        TrayIconSettings settings;
        // Without "icon" the app's default window icon is used.
        settings.image = opts.find("icon") ? tray_image(image_arg(app, opts, "icon"))
                                           : app.context().default_window_icon;
        settings.tooltip = opts.optional_text("tooltip").value_or("");
        settings.title = opts.optional_text("title").value_or("");
        settings.menu = menu_arg(app, opts);
        tray->temp_dir_path = opts.optional_text("tempDirPath").value_or("");
        // The icon callback holds the resource weakly, so it does not keep a closed icon alive and
        // stops emitting once the resource is gone. Menu events carry only the item id.
        App* owner = &app;
        std::weak_ptr<TrayResource> weak = tray;
        settings.on_menu_event = [owner](const std::string& item_id) {
            emit_to_page(*owner, "ostrel://menu", Json{{"id", item_id}});
        };
        settings.on_icon_event = [owner, weak](const TrayIconEvent& event) {
            if (auto held = weak.lock())
                emit_to_page(*owner, "ostrel://tray",
                             Json{{"id", held->id}, {"button", button_name(event.button)}});
        };
        std::string error;
        tray->icon = TrayIcon::create(std::move(settings), error);
        // TrayIcon::create reports why it failed through error when it returns no icon.
        if (!tray->icon)
            throw CommandFailure("cannot show a tray icon: " + error);
        const std::uint32_t rid = page_resources(app).add(tray);
        // The rid exists only after the resource is added, so a missing id is filled in here: rid
        // 3 gives the id "3".
        if (tray->id.empty())
            tray->id = std::to_string(rid);
        by_id_[tray->id] = {rid, tray};
        // The page gets [rid, id].
        return Json::array({rid, tray->id});
    }

    std::map<std::string, Known> by_id_;
};

}  // namespace

std::unique_ptr<Plugin> make_tray_plugin() {
    return std::make_unique<TrayPlugin>();
}

}  // namespace ostrel::framework
