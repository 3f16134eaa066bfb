#pragma once

#include <string>

#include "git/result.h"

namespace ostrel::git {

// `git worktree remove [--force] -- <worktree>` run in the repository. Never the main
// working tree; without `force`, a worktree with changes (untracked files too, whatever the
// user's configuration hides) is refused with DirtyWorktree "Worktree is dirty". A worktree
// holding another repository or worktree below its top is refused, forced or not.
Result<Unit> remove_worktree(const std::string& repo_path, const std::string& worktree_path,
                             bool force);

}  // namespace ostrel::git
