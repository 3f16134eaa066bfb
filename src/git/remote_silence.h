#pragma once

#include <string>
#include <utility>
#include <vector>

namespace ostrel::git {

// How long a fetch, pull or push may receive nothing from its remote before it ends.
inline constexpr int kRemoteSilenceSeconds = 60;

// Environment for a git run in `target_path` that ends a transfer silent for `seconds`: for
// ssh a connect (and greeting) time-out and keep-alives, for http git's low-speed limit; each
// only where neither the user's environment nor git's configuration there sets its own.
std::vector<std::pair<std::string, std::string>> silence_limits(const std::string& target_path,
                                                                int seconds);

}  // namespace ostrel::git
