#include <gtk/gtk.h>

#include "framework/app.h"
#include "framework/plugins/builtin_plugins.h"
#include "framework/plugins/command_plugin.h"
#include "framework/plugins/window_target.h"
#include "framework/web_window.h"

namespace ostrel::framework {

namespace {

using Json = nlohmann::ordered_json;

// Each window holds one web view under the window's own label.
GtkAllocation view_box(App& app, const Call& call, const PluginArgs& args) {
    WebWindow& window = target_window(app, call, args);
    GtkAllocation box{};
    gtk_widget_get_allocation(GTK_WIDGET(window.web_view()), &box);
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window.web_view()));
    return {box.x * scale, box.y * scale, box.width * scale, box.height * scale};
}

class WebviewPlugin final : public CommandPlugin {
  public:
    WebviewPlugin() : CommandPlugin("webview") {
        command("get_all_webviews", [](App& app, const Call&, const PluginArgs&) {
            Json views = Json::array();
            for (Window* w : app.windows())
                views.push_back(Json{{"windowLabel", w->label()}, {"label", w->label()}});
            return views;
        });
        command("webview_position", [](App& app, const Call& call, const PluginArgs& args) {
            const GtkAllocation box = view_box(app, call, args);
            return Json{{"x", box.x}, {"y", box.y}};
        });
        command("webview_size", [](App& app, const Call& call, const PluginArgs& args) {
            const GtkAllocation box = view_box(app, call, args);
            return Json{{"width", box.width}, {"height", box.height}};
        });
        // The program is built without the web inspector (as release builds are), so
        // there is nothing to open; the call still names an existing window.
        command("internal_toggle_devtools", [](App& app, const Call& call, const PluginArgs& args) {
            target_window(app, call, args);
            return Json();
        });
    }
};

}  // namespace

std::unique_ptr<Plugin> make_webview_plugin() {
    return std::make_unique<WebviewPlugin>();
}

}  // namespace ostrel::framework
