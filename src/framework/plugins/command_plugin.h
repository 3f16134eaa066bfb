#pragma once

#include <functional>
#include <map>
#include <string>

#include "framework/plugin.h"
#include "framework/plugins/plugin_args.h"

namespace ostrel::framework {

// A built-in plugin as a table of commands. A command's body returns its result or throws
// a CommandFailure; commands that belong to another system answer that they are not
// available here.
class CommandPlugin : public Plugin {
  public:
    using Body = std::function<nlohmann::ordered_json(App&, const Call&, const PluginArgs&)>;

    std::string name() const override { return name_; }
    bool handle(App& app, Call& call) override;

  protected:
    explicit CommandPlugin(std::string name) : name_(std::move(name)) {}
    void command(const std::string& command, Body body);
    // `system` names where the command does belong ("macOS", "Android", "iOS").
    void not_on_linux(const std::string& command, const std::string& system);

  private:
    std::string name_;
    std::map<std::string, Body, std::less<>> commands_;
};

// The key of a plugin's command as the page calls it: "plugin:<plugin>|<command>".
std::string command_key(const std::string& plugin, const std::string& command);

}  // namespace ostrel::framework
