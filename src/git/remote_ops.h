#pragma once

#include <string>

#include "git/result.h"

namespace ostrel::git {

// Exchanges commits with the remotes of the repository or worktree at `target_path`. git is
// told never to ask for credentials; its standard output is given untrimmed. Any non-zero exit
// is AuthFailed with git's standard error; a git that cannot start is the ExecError
// "Fetch error" / "Pull error" / "Push error" with the reason in `stderr`.
Result<std::string> git_fetch(const std::string& target_path);
Result<std::string> git_pull(const std::string& target_path);
Result<std::string> git_push(const std::string& target_path);

}  // namespace ostrel::git
