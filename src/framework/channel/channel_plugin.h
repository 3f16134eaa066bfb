#pragma once

#include <memory>

#include "framework/plugin.h"

namespace ostrel::framework {

// "channel": the page half of channels, the global `__OSTREL_CHANNEL__` with the class
// `Channel` that a call's arguments can carry (PageChannel is the native end).
std::unique_ptr<Plugin> make_channel_plugin();

}  // namespace ostrel::framework
