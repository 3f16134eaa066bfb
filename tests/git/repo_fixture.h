#pragma once

#include <string>

#include "git/git_error.h"
#include "support/test_env.h"

namespace ostrel::testing {

// A repository "repo" in `dir` with one commit on main, and a bare remote "origin"
// (remote.git) holding main and a branch "feature" one commit ahead of it. Gives repo's path.
std::string repo_with_remote(const TempDir& dir);

// `git <args>` run in `folder` through the shell; its output without the final line breaks.
std::string git_out(const std::string& folder, const std::string& args);

const git::ExecError& exec_of(const git::GitError& error);

}  // namespace ostrel::testing
