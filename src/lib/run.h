#pragma once

namespace ostrel::lib {

// The whole life of the application; never returns.
[[noreturn]] void run();

}  // namespace ostrel::lib
