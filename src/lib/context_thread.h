#pragma once

#include <functional>

#include "framework/app_context.h"

namespace ostrel::lib {

// Runs `build` on a new thread with an 8 MiB stack and waits for it; the main thread does
// nothing meanwhile. A thread that cannot be created is a fatal start-up error.
framework::AppContext build_on_context_thread(const std::function<framework::AppContext()>& build);

}  // namespace ostrel::lib
