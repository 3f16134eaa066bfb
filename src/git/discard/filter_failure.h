#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::git {

// The required filter driver git's attributes give `path` in the worktree at `target_path`, or
// none when the path has no filter or its filter is not required (git then writes the file
// unfiltered rather than fail).
std::optional<std::string> required_filter_of(const std::string& target_path,
                                              const std::string& path);

// Among `paths`, those whose required smudge filter fails when run as a checkout runs it, found
// for all of them in one git run: each file's filter runs once, and one that fails notes its
// path instead of ending git's run. Paths whose driver runs as a long-running process, or whose
// name a line of git's batch input cannot hold, are not tried (never listed). Gives each failing
// path's driver.
std::map<std::string, std::string> failing_smudges(const std::string& target_path,
                                                   const std::vector<std::string>& paths);

}  // namespace ostrel::git
