#include "framework/app.h"
#include "framework/plugins/builtin_plugins.h"
#include "framework/plugins/command_plugin.h"

namespace ostrel::framework {

namespace {

class AppPlugin final : public CommandPlugin {
  public:
    AppPlugin() : CommandPlugin("app") {
        command("version", [](App& app, const Call&, const PluginArgs&) {
            return nlohmann::ordered_json(app.context().package.version.to_string());
        });
        command("name", [](App& app, const Call&, const PluginArgs&) {
            return nlohmann::ordered_json(app.context().product_name);
        });
        // The framework is built with the program and carries its version.
        command("framework_version", [](App& app, const Call&, const PluginArgs&) {
            return nlohmann::ordered_json(app.context().version);
        });
        command("identifier", [](App& app, const Call&, const PluginArgs&) {
            return nlohmann::ordered_json(app.context().identifier);
        });
        // Built from source and run as is: no installer package kind applies.
        command("bundle_type",
                [](App&, const Call&, const PluginArgs&) { return nlohmann::ordered_json(); });
        // Listeners for the phone systems' back button.
        not_on_linux("register_listener", "Android");
        not_on_linux("remove_listener", "Android");
        command("supports_multiple_windows",
                [](App&, const Call&, const PluginArgs&) { return nlohmann::ordered_json(true); });
    }
};

}  // namespace

std::unique_ptr<Plugin> make_app_plugin() {
    return std::make_unique<AppPlugin>();
}

}  // namespace ostrel::framework
