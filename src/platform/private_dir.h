#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace ostrel::platform {

// The folder for this user's private run-time files: $XDG_RUNTIME_DIR when it names an
// existing absolute folder, else `<tmp>/<fallback_name>-<uid>` made private with
// ensure_private_dir; absent when neither can be had.
std::optional<std::string> user_runtime_dir(const std::string& fallback_name);

// Creates `path` with mode 0700 when it is missing and accepts it only as a real folder (not
// a link) owned by `owner` and closed to everyone else, so that no other user can read or
// plant files in it. Gives absent when the folder is fit for use, else why not.
std::optional<std::string> ensure_private_dir(const std::string& path, uid_t owner);

}  // namespace ostrel::platform
