#pragma once

#include <optional>
#include <string>

namespace ostrel::platform {

// The private per-user folder of the diff side files: $XDG_RUNTIME_DIR/ostrel_diff, else
// <tmp>/ostrel_diff-<uid> (user_private_dir's rule). Always absolute.
std::string diff_dir();

// Creates the folder (mode 0700) when missing and accepts it only as a real folder, not a
// link, owned by this user and closed to others. Absent when it is ready, else why not.
std::optional<std::string> ensure_diff_dir();

// Removes the folder with everything in it, when it is ours (a folder of someone else, or a
// link, at that name is left alone). Called once at start-up.
void remove_diff_dir();

}  // namespace ostrel::platform
