#pragma once

#include <string>

namespace ostrel::git {

// Whether `git branch -d <name>` refuses because the branch holds commits that its upstream, or
// HEAD when it has none, lacks. git words that refusal in the user's language; this reads the
// same from the history. A branch checked out in some worktree counts as not refused for that.
bool holds_unmerged_commits(const std::string& target_path, const std::string& branch_name);

}  // namespace ostrel::git
