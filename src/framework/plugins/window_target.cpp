/*
 * Finds the web window a command targets by label, taking the calling window's label when the
 * argument is absent, and fails the command when no such window exists.
 */
#include "framework/plugins/window_target.h"

#include "framework/app.h"
#include "framework/web_window.h"

namespace ostrel::framework {

WebWindow& target_window(App& app, const Call& call, const PluginArgs& args, std::string_view key) {
    const std::string label = args.optional_text(key).value_or(call.window_label);
    auto* window = dynamic_cast<WebWindow*>(app.window(label));
    if (!window)
        throw CommandFailure("there is no window labelled \"" + label + "\"");
    return *window;
}

}  // namespace ostrel::framework
