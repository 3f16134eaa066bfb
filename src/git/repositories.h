#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "git/result.h"

namespace ostrel::git {

struct RepositoryInfo {
    std::string name;
    std::string path;
};

nlohmann::ordered_json to_json(const RepositoryInfo& repo);

// Repositories ghq knows, minus those inside "<ghq root>/worktrees".
Result<std::vector<RepositoryInfo>> list_repositories();

Result<std::string> get_ghq_root();

// True when ghq and git both run; else GhqNotFound, then GitNotFound.
Result<bool> check_requirements();

}  // namespace ostrel::git
