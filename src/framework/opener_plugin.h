#pragma once

#include <memory>

#include "framework/plugin.h"

namespace ostrel::framework {

// "opener": opens URLs of its scope with the system's default handler and reveals files in
// the file manager; its page script hands new-window links to the system.
std::unique_ptr<Plugin> make_opener_plugin();

}  // namespace ostrel::framework
