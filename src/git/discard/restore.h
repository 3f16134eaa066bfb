#pragma once

#include <string>
#include <vector>

#include "git/discard/plan.h"

namespace ostrel::git {

// The path of the current commit that restoring the job writes: a rename's old path, else its own.
const std::string& restored_path(const DiscardJob& job);

// Restores the jobs' paths from the current commit in the index and the working tree (whose
// entries are already set aside) and sets the error of each job that is not done. A job is
// judged by what is there, not by git's exit code: done when the index holds the commit's entry
// and the file is the one git wrote for it, or the commit's version as git's filters write it. A
// run that completed names the jobs that failed in one go; only a run git stopped early (a fatal
// error, a path it refused before starting) is run again, for the jobs it did not get done.
void restore_jobs(const std::string& target_path, const std::vector<DiscardJob*>& jobs);

}  // namespace ostrel::git
