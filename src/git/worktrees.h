#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "git/result.h"

namespace ostrel::git {

struct WorktreeInfo {
    std::string path;
    std::string branch;  // empty for a detached HEAD
    std::string head_message;
    bool is_dirty = false;
    std::uint32_t ahead = 0;
    std::uint32_t behind = 0;
    // git could not read the status (a deleted folder, say): `is_dirty` false means unknown.
    bool status_unreadable = false;
};

nlohmann::ordered_json to_json(const WorktreeInfo& worktree);

// One block of `git worktree list --porcelain -z` that is kept.
struct WorktreeEntry {
    std::string path;
    std::string branch;

    bool operator==(const WorktreeEntry&) const = default;
};

// The linked worktrees of a NUL-separated porcelain listing run in `repo_path`: the first block
// (the main working tree) and any block naming `repo_path` itself are left out.
std::vector<WorktreeEntry> parse_worktree_list(std::string_view porcelain,
                                               const std::string& repo_path);

// What `git status --porcelain=v2 --branch` says about a worktree.
struct StatusSummary {
    bool is_dirty = false;
    std::uint32_t ahead = 0;
    std::uint32_t behind = 0;

    bool operator==(const StatusSummary&) const = default;
};

StatusSummary parse_status_summary(std::string_view porcelain_v2);

// `git status` with the given format options, listing every change whatever the user's
// configuration hides from it (untracked files, changed submodules).
std::vector<std::string> status_of_every_change(std::initializer_list<std::string> format);

// The linked worktrees of a repository with their state; fails only when git cannot list them.
Result<std::vector<WorktreeInfo>> list_worktrees(const std::string& repo_path);

}  // namespace ostrel::git
