#pragma once

#include <optional>
#include <string>
#include <string_view>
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

// The reading of `ghq list -p`: one folder a line, those below `worktrees_folder` left out.
// Paths keep blanks at their end; names are shown without them.
std::vector<RepositoryInfo> parse_repository_listing(
    std::string_view listing, const std::optional<std::string>& worktrees_folder);

Result<std::string> get_ghq_root();

// True when ghq and git both run; else GhqNotFound, then GitNotFound.
Result<bool> check_requirements();

}  // namespace ostrel::git
