/*
 * Reads the automation port from the environment. The variable being unset means no automation at
 * all, while a malformed value falls back to the default port.
 */
#include "lib/automation_port.h"

#include <cstdlib>

namespace ostrel::lib {

std::uint16_t parse_automation_port(std::string_view value) {
    if (!value.empty() && value.front() == '+')
        value.remove_prefix(1);
    if (value.empty())
        return kDefaultAutomationPort;
    unsigned long port = 0;
    for (char c : value) {
        if (c < '0' || c > '9')
            return kDefaultAutomationPort;
        port = port * 10 + static_cast<unsigned long>(c - '0');
        // Checking after each digit keeps the running value small. For example, "70000" goes over
        // the limit at its fifth digit and gives 4445, while "+8080" gives 8080.
        if (port > 65535)
            return kDefaultAutomationPort;
    }
    return static_cast<std::uint16_t>(port);
}

std::optional<std::uint16_t> automation_port_from_environment() {
    const char* value = std::getenv(kAutomationPortVariable);
    if (!value)
        return std::nullopt;
    return parse_automation_port(value);
}

}  // namespace ostrel::lib
