#pragma once

#include <string>
#include <vector>

#include "platform/spawn.h"

namespace ostrel::git {

// Runs a program that acts on a repository its caller names by path (git, ghq, the
// post-create hook), as platform::run_captured does, with these differences in its environment:
// git's repository-locating variables are dropped, so an inherited GIT_DIR or GIT_INDEX_FILE
// cannot turn the run to another repository (the user's configuration variables stay); so are
// the trace variables, which could write into the output read, and the pathspec variables,
// which change what a path names; and every editor git could start is a no-op, since nobody
// can type into one. A git run whose processes receive nothing from the network for the
// silence limit is ended, with remote_silence_message() after git's standard error (see
// remote_silence.h).
platform::CapturedRun run_repository_child(const std::string& program,
                                           const std::vector<std::string>& args,
                                           platform::SpawnOptions options = {});

}  // namespace ostrel::git
