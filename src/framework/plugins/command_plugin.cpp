/*
 * Gives built-in plugins a table of command bodies keyed by command name. `handle` looks up the
 * command, wraps the payload as arguments labelled with the command's full key, runs the body, and
 * turns its result or exception into the page's reply.
 */
#include "framework/plugins/command_plugin.h"

namespace ostrel::framework {

std::string command_key(const std::string& plugin, const std::string& command) {
    return "plugin:" + plugin + "|" + command;
}

void CommandPlugin::command(const std::string& command, Body body) {
    // Registering the same name twice keeps only the later body.
    commands_[command] = std::move(body);
}

void CommandPlugin::not_on_linux(const std::string& command, const std::string& system) {
    const std::string text = "Command " + command_key(name_, command) +
                             " is not available on Linux: it belongs to " + system;
    // The stub throws on every call, so `handle` reports the text as an ordinary error reply.
    commands_[command] = [text](App&, const Call&, const PluginArgs&) -> nlohmann::ordered_json {
        throw CommandFailure(text);
    };
}

bool CommandPlugin::handle(App& app, Call& call) {
    auto found = commands_.find(call.command);
    if (found == commands_.end())
        return false;
    const PluginArgs args(command_key(name_, call.command), call.payload);
    // Nothing a command throws may reach the event loop: every failure is the page's error.
    try {
        nlohmann::ordered_json result = found->second(app, call, args);
        call.respond(true, result);
    } catch (const std::exception& e) {
        call.respond(false, e.what());
    }
    return true;
}

}  // namespace ostrel::framework
