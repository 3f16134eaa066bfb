#pragma once

#include <string>

#include "git/result.h"

namespace ostrel::git {

// A first filter on every branch name before git sees it: empty names, a leading '-',
// characters git gives meaning to, "..", a trailing "." or ".lock", and "@{". Git judges the
// rest.
Result<Unit> validate_branch_name(const std::string& name);

}  // namespace ostrel::git
