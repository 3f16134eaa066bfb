#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace ostrel::framework {

class App;

// Sends `event` with `payload` to every page listener of it (menu and tray clicks use it).
void emit_to_page(App& app, const std::string& event, const nlohmann::ordered_json& payload);

}  // namespace ostrel::framework
