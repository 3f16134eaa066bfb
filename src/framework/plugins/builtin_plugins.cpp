/*
 * Builds the framework's own plugins in a fixed order, and that order is the order in which they
 * are registered and started. A plugin whose start relies on another one must therefore come after
 * it in this list.
 */
#include "framework/plugins/builtin_plugins.h"

#include "framework/channel/channel_plugin.h"
#include "framework/resources/resources_plugin.h"

namespace ostrel::framework {

std::vector<std::unique_ptr<Plugin>> builtin_plugins() {
    std::vector<std::unique_ptr<Plugin>> plugins;
    plugins.push_back(make_path_plugin());
    plugins.push_back(make_event_plugin());
    plugins.push_back(make_window_plugin());
    plugins.push_back(make_webview_plugin());
    plugins.push_back(make_app_plugin());
    plugins.push_back(make_resources_plugin());
    plugins.push_back(make_image_plugin());
    plugins.push_back(make_menu_plugin());
    plugins.push_back(make_tray_plugin());
    plugins.push_back(make_channel_plugin());
    return plugins;
}

}  // namespace ostrel::framework
