#pragma once

#include <optional>
#include <string>

namespace ostrel::git {

// The required filter driver git's attributes give `path` in the worktree at `target_path`, or
// none when the path has no filter or its filter is not required (git then writes the file
// unfiltered rather than fail).
std::optional<std::string> required_filter_of(const std::string& target_path,
                                              const std::string& path);

}  // namespace ostrel::git
