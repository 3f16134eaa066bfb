#pragma once

#include <cstdint>
#include <memory>

#include "framework/plugin.h"

namespace ostrel::framework {

// The automation bridge ("automation"): the page half that WebDriver requests run through
// (element references, clicks, typing) and six state queries the page may call.
std::unique_ptr<Plugin> make_automation_bridge();

// The automation endpoint ("automation-endpoint"): a WebDriver server on 127.0.0.1:`port`,
// on its own thread; it offers the page nothing.
std::unique_ptr<Plugin> make_automation_endpoint(std::uint16_t port);

}  // namespace ostrel::framework
