#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "git/result.h"

namespace ostrel::git {

// A successful creation: the post-create hook's output (code 0; empty without a hook).
// `warning`, when set, says what went wrong after the worktree was in place.
struct HookResult {
    std::int32_t code = 0;
    std::string stdout_text;
    std::string stderr_text;
    std::optional<std::string> warning = std::nullopt;
};

nlohmann::ordered_json to_json(const HookResult& result);

inline constexpr const char* kDefaultWorktreeTemplate = "{ghq_root}/worktrees/{repo}/{branch}";

// Fills {ghq_root}, then {repo}, then {branch}, each step replacing every occurrence in the
// text the previous step produced.
std::string expand_worktree_template(const std::string& path_template, const std::string& ghq_root,
                                     const std::string& repo_name, const std::string& branch);

// Where the new worktree goes: an expanded path that is relative is taken from the
// repository, where git resolves it, so that git and the hook agree on the folder.
std::string resolve_worktree_path(const std::string& repo_path, const std::string& expanded);

// Runs `hook` with /bin/sh in `worktree_path`, with OSTREL_ROOT_PATH and
// OSTREL_WORKTREE_PATH set. Exit 0 is a HookResult; another exit is HookScriptFailed, a
// hook killed by a signal reporting 128 + the signal number as shells do.
Result<HookResult> run_post_create_hook(const std::string& hook, const std::string& repo_path,
                                        const std::string& worktree_path);

// `git worktree add` at the repository's template path for `branch` (made new from
// `base_branch` when `new_branch`), then its post-create hook when one is set. When git fails
// after the worktree is registered and checked out (its own post-checkout hook failed), the
// reply is a HookResult whose warning says so, with git's text; the post-create hook is not run.
Result<HookResult> create_worktree(const std::string& repo_path, const std::string& branch,
                                   bool new_branch, const std::optional<std::string>& base_branch);

}  // namespace ostrel::git
