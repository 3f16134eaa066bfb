#pragma once

#include <optional>
#include <string>

#include "git/result.h"

namespace ostrel::lib {

// The label of a worktree's workspace: "<repo>-<branch>" (branch trimmed, when it is neither
// empty nor HEAD), else "<repo>-<folder name>", else "<repo>-HEAD".
std::string kelpo_label(const std::string& repo_name, const std::optional<std::string>& branch_name,
                        const std::string& worktree_path);

// Whether `kelpo --version` runs, exits 0 and prints something.
bool check_kelpo_installed();

// Brings the worktree's workspace to the front, creating it when no workspace has its label.
git::Result<git::Unit> open_in_kelpo(const std::string& repo_name,
                                     const std::optional<std::string>& branch_name,
                                     const std::string& worktree_path);

}  // namespace ostrel::lib
