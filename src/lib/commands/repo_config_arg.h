#pragma once

#include <nlohmann/json.hpp>

#include "git/repo_config.h"

namespace ostrel::lib {

// The `config` argument of set_repo_config: an object with the two fields (each absent,
// null or a string; other members ignored) or an array of exactly those two in order.
// Throws std::invalid_argument with the JSON reader's reason otherwise.
git::WorktreeRepoConfig read_repo_config_arg(const nlohmann::json& value);

}  // namespace ostrel::lib
