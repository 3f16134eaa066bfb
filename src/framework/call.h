#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace ostrel::framework {

// A page call's arguments: normally a JSON value, or a raw byte body.
using Payload = std::variant<nlohmann::json, std::vector<std::uint8_t>>;

// Takes the one reply of a call: ok with the result, or a failure value (an error object or
// a rejection text). Records keep their key order, hence ordered_json.
using Responder = std::function<void(bool ok, const nlohmann::ordered_json& value)>;

// One page call as the bridge hands it to a plugin or to the invoke handler.
struct Call {
    std::string command;  // the plugin's own command name, or the program's command
    Payload payload;
    std::string window_label;
    Responder respond;  // called at most once
};

}  // namespace ostrel::framework
