#pragma once

#include <string>

#include "git/result.h"

namespace ostrel::git {

// Exchanges commits with the remotes of the repository or worktree at `target_path`. git is
// told never to ask for credentials; its standard output is given untrimmed. Any non-zero exit
// is AuthFailed with git's standard error (a pull's followed by its standard output, which
// holds the conflicts a merge or rebase stopped on); a git that cannot start is the ExecError
// "Fetch error" / "Pull error" / "Push error" with the reason in `stderr`. A remote that sends
// nothing for the silence limit ends the run (see remote_silence.h).
Result<std::string> git_fetch(const std::string& target_path);
Result<std::string> git_pull(const std::string& target_path);
Result<std::string> git_push(const std::string& target_path);

// The seam of the silence limit (kRemoteSilenceSeconds), so that tests need not wait a minute.
void set_remote_silence_seconds(int seconds);

}  // namespace ostrel::git
