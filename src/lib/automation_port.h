#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace ostrel::lib {

// The environment variable that turns UI automation on and gives its port.
inline constexpr const char* kAutomationPortVariable = "OSTREL_AUTOMATION_PORT";
inline constexpr std::uint16_t kDefaultAutomationPort = 4445;

// One leading "+", then 1 to 65535 in decimal digits; anything else gives 4445.
std::uint16_t parse_automation_port(std::string_view value);

// The port when the variable is set; absent when it is not (no automation at all).
std::optional<std::uint16_t> automation_port_from_environment();

}  // namespace ostrel::lib
