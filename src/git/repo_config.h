#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "git/result.h"

namespace ostrel::git {

// A repository's worktree settings, kept in its git configuration.
struct WorktreeRepoConfig {
    std::optional<std::string> worktree_template;
    std::optional<std::string> post_create_hook;
};

nlohmann::ordered_json to_json(const WorktreeRepoConfig& config);

inline constexpr const char* kWorktreeTemplateKey = "myclient.worktreeTemplate";
inline constexpr const char* kPostCreateHookKey = "myclient.postCreateHook";

// Git's combined view of the two keys; unset, blank or unreadable values are none and
// present ones come back trimmed. Never fails.
WorktreeRepoConfig read_repo_config(const std::string& repo_path);

// Writes each text as given into the repository's own configuration and removes the key
// (every value of it) for none. A failed write or removal is the error, and a later key is
// then left as it was; a key that was not set is removed already. A write after which git
// still reads another value (from a file or the environment that takes precedence) is an
// error naming where that value comes from.
Result<Unit> set_repo_config(const std::string& repo_path, const WorktreeRepoConfig& config);

}  // namespace ostrel::git
