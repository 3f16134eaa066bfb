#pragma once

#include <set>
#include <string>
#include <vector>

#include "git/discard/plan.h"

namespace ostrel::git {

// Discards the tracked jobs, each all or nothing: their working-tree entries are set aside in a
// folder of this discard in `git_dir` (same file system, moved, not copied) with their index
// entries and the modes of the folders on their way recorded; newly added files (and renames'
// new paths) are taken out of the index in one run, every other path restored in one; a job
// not done is put back as it was, and only the set-aside entries of done jobs are deleted.
// `not_removed`: the untracked rows' names that were not deleted, which jobs may rely on.
void discard_tracked(const std::string& target_path, const std::string& git_dir,
                     const std::vector<DiscardJob*>& jobs, std::set<std::string> not_removed);

}  // namespace ostrel::git
