#pragma once

#include <vector>

#include <nlohmann/json.hpp>

#include "git/discard/discard.h"

namespace ostrel::lib {

// Reads the `targets` argument: an array whose elements are objects with "path" (string) and
// "is_untracked" (boolean), or two-element arrays of the same. Throws std::invalid_argument
// with the JSON reader's reason for anything else.
std::vector<git::DiscardFileTarget> read_discard_targets(const nlohmann::json& value);

}  // namespace ostrel::lib
