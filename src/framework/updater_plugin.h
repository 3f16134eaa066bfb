#pragma once

#include <memory>

#include "framework/plugin.h"

namespace ostrel::framework {

// "updater": the update client. Until the update check is built, `check` answers null
// (no update offered) and the other commands are refused.
std::unique_ptr<Plugin> make_updater_plugin();

}  // namespace ostrel::framework
