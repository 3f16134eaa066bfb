#pragma once

#include <string>

#include "git/result.h"
#include "git/warned.h"

namespace ostrel::git {

// Exchanges commits with the remotes of the repository or worktree at `target_path`. git is
// told never to ask for credentials; its standard output is given untrimmed. Any non-zero exit
// is AuthFailed with git's standard error (a pull's followed by its standard output, which
// holds the conflicts a merge or rebase stopped on); a git that cannot start is the ExecError
// "Fetch error" / "Pull error" / "Push error" with the reason in `stderr`. A run whose
// processes receive nothing from the network for the silence limit ends (see
// remote_silence.h); a push so ended says that the remote may have taken it. Passwords of the
// remotes' URLs never appear in these texts.
Result<std::string> git_fetch(const std::string& target_path);
Result<std::string> git_push(const std::string& target_path);

// As above; a pull that succeeded but left the user's uncommitted changes in the stash (its
// autostash went back with conflicts) carries git's standard error as its warning.
Result<Warned<std::string>> git_pull(const std::string& target_path);

}  // namespace ostrel::git
