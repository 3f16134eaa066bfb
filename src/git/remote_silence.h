#pragma once

#include <string>

#include "platform/spawn.h"

namespace ostrel::git {

// How long the processes of a git run may receive nothing from the network before the run
// ends; the same for every git run (any of them may reach a remote: a fetch, or a lazy fetch
// of a missing object in a partial clone) and for every transport.
inline constexpr int kRemoteSilenceSeconds = 60;

// The seam of that limit, so that tests need not wait a minute.
void set_remote_silence_seconds(int seconds);

// The watch that ends a git run silent for the limit (see platform::NetworkSilence). It
// decides by what git's processes receive, so it holds whatever ssh command or http settings
// the user chose; a shorter limit of the user's own (ConnectTimeout, ServerAlive*,
// http.lowSpeed*) ends the run first, by itself.
platform::RunWatch remote_silence_watch();

// What a run ended by that watch adds to git's standard error.
std::string remote_silence_message();

}  // namespace ostrel::git
