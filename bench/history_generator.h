#pragma once

#include <string>

namespace ostrel::bench {

// A `git fast-import` stream of `commits` commits: a main line with topic branches forked
// from it and merged back, long-lived release branches, a tag every 1000 commits and a
// remote-tracking reference. Every commit changes one of a few dozen small files.
std::string history_stream(int commits);

}  // namespace ostrel::bench
