#pragma once

#include <string>

namespace ostrel::framework {

// A fatal start-up error: the text on the standard error stream, then abort.
[[noreturn]] void fatal(const std::string& text);

}  // namespace ostrel::framework
