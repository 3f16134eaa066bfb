#pragma once

#include <memory>
#include <vector>

#include "framework/plugin.h"

namespace ostrel::framework {

// The framework's own plugins, registered and started before the program's.
std::vector<std::unique_ptr<Plugin>> builtin_plugins();

std::unique_ptr<Plugin> make_path_plugin();
std::unique_ptr<Plugin> make_event_plugin();
std::unique_ptr<Plugin> make_window_plugin();
std::unique_ptr<Plugin> make_webview_plugin();
std::unique_ptr<Plugin> make_app_plugin();
std::unique_ptr<Plugin> make_image_plugin();
std::unique_ptr<Plugin> make_menu_plugin();
std::unique_ptr<Plugin> make_tray_plugin();

}  // namespace ostrel::framework
