#pragma once

#include <functional>
#include <memory>

#include "framework/hand_over.h"
#include "framework/plugin.h"

namespace ostrel::framework {

class App;

using SecondInstanceCallback = std::function<void(App&, const SecondStart&)>;

// The single-instance guard as the first plugin: when it starts, a second start hands its
// folder and arguments to the running instance and ends this process with exit code 0,
// before any window or tray icon exists. The name is freed when the application exits or
// restarts.
std::unique_ptr<Plugin> make_single_instance_plugin(SecondInstanceCallback on_second_instance);

}  // namespace ostrel::framework
