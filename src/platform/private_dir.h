#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace ostrel::platform {

// Where one of this user's private folders lives: `$XDG_RUNTIME_DIR/<in_runtime>` (the
// runtime folder itself for an empty name) when that variable names an existing absolute
// folder, else `<tmp>/<in_tmp>-<uid>`, <tmp> being $TMPDIR when it names an existing absolute
// folder, else /tmp. One rule for every private folder, so that they all agree.
std::string user_private_dir(const std::string& in_runtime, const std::string& in_tmp);

// Creates `path` with mode 0700 when it is missing and accepts it only as a real folder (not
// a link) owned by `owner` and closed to everyone else, so that no other user can read or
// plant files in it. Gives absent when the folder is fit for use, else why not.
std::optional<std::string> ensure_private_dir(const std::string& path, uid_t owner);

}  // namespace ostrel::platform
