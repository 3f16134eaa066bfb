#pragma once

#include "framework/plugins/plugin_args.h"

namespace ostrel::framework {

class App;
class WebWindow;

// The window a command is about: the one named by its optional argument `key`, else the
// calling window.
WebWindow& target_window(App& app, const Call& call, const PluginArgs& args,
                         std::string_view key = "label");

}  // namespace ostrel::framework
