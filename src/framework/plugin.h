#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "framework/call.h"

namespace ostrel::framework {

class App;

// A unit of native behaviour reachable from the page as "plugin:<name>|<command>".
class Plugin {
  public:
    virtual ~Plugin() = default;

    virtual std::string name() const = 0;
    // Called once, in registration order, while the application is built, with the plugin's
    // section of the manifest's plugin configuration (null when it has none). An error text
    // makes the start-up fail.
    virtual std::optional<std::string> start(App&, const nlohmann::ordered_json& /*config*/) {
        return std::nullopt;
    }
    // Script run at document start in the top frame of the page's own origin, after the
    // command bridge.
    virtual std::string page_script() const { return {}; }
    // Runs one of the plugin's commands and replies through the call; false, without
    // replying, when the plugin has no command of that name.
    virtual bool handle(App&, Call& /*call*/) { return false; }
    // Told once when the application exits or restarts.
    virtual void on_exit(App&) {}
    // Told when the page in the window `label` gives way to another (a reload, a
    // navigation): what that page held is of no use to the next.
    virtual void on_page_gone(App&, const std::string& /*label*/) {}
};

}  // namespace ostrel::framework
