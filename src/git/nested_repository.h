#pragma once

#include <optional>
#include <string>

#include "git/result.h"

namespace ostrel::git {

// The first folder below `top` (not `top` itself) that holds a `.git` file or folder: another
// repository, a linked worktree or a submodule, whatever git ignores. `top` may be a link to
// its folder; links below it are not followed, as git removes only the link. A folder that cannot
// be read is an error, since what it holds is unknown.
Result<std::optional<std::string>> find_nested_repository(const std::string& top);

}  // namespace ostrel::git
