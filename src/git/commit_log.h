#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "git/result.h"

namespace ostrel::git {

struct CommitInfo {
    std::string hash;
    std::vector<std::string> parent_hashes;
    std::string message;
    std::string author;
    std::string date;
    std::vector<std::string> refs;
};

nlohmann::ordered_json to_json(const CommitInfo& commit);

// The arguments after `git -C <folder>` that list one page of the walk over every reference.
std::vector<std::string> commit_log_args(std::uint32_t max_count, std::uint32_t skip);

// One page of the topologically ordered history of all references.
Result<std::vector<CommitInfo>> get_commit_log(const std::string& target_path,
                                               std::uint32_t max_count, std::uint32_t skip);

// The reading of that listing: six NUL-separated fields a line; other lines are dropped.
std::vector<CommitInfo> parse_commit_log(std::string_view output);

}  // namespace ostrel::git
