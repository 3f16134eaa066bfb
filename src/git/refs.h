#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "git/result.h"

namespace ostrel::git {

// A local branch with its upstream and distance from it, or a remote-tracking branch.
struct BranchInfo {
    std::string name;
    bool is_local = false;
    bool is_current = false;
    std::optional<std::string> upstream = std::nullopt;
    std::uint32_t ahead = 0;
    std::uint32_t behind = 0;
};

struct TagInfo {
    std::string name;
};

nlohmann::ordered_json to_json(const BranchInfo& branch);
nlohmann::ordered_json to_json(const TagInfo& tag);

// Local and remote-tracking branches in git's order; remote HEAD references are left out.
Result<std::vector<BranchInfo>> list_branches(const std::string& target_path);

Result<std::vector<TagInfo>> list_tags(const std::string& target_path);

// The reading of `git branch -a --format=<refname NUL HEAD NUL upstream NUL track>` output.
std::vector<BranchInfo> parse_branch_listing(std::string_view output);

}  // namespace ostrel::git
