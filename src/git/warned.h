#pragma once

#include <optional>
#include <string>

namespace ostrel::git {

// The value of a command that did what it was asked, and the warning to show with it when
// git then reported a failure of something that came after (a pull whose stashed changes went
// back with conflicts, a switch whose post-checkout hook failed).
template <class T>
struct Warned {
    T value;
    std::optional<std::string> warning = std::nullopt;
};

}  // namespace ostrel::git
