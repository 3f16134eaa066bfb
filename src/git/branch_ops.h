#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "git/result.h"
#include "git/warned.h"

namespace ostrel::git {

// Whether git can read `ref` (a full name such as refs/heads/x) in the repository.
bool ref_exists(const std::string& target_path, const std::string& ref);

// `git branch -- <name> [<start>]`; the new branch is not checked out. A start point that is
// blank counts as none; one starting with '-' is refused before git runs.
Result<Unit> create_branch(const std::string& target_path, const std::string& branch_name,
                           const std::optional<std::string>& start_point);

// The message of the refusal to delete, without force, a branch that is not fully merged.
inline constexpr std::string_view kBranchNotFullyMerged = "Branch is not fully merged";

// `git branch -d|-D -- <name>`; git's refusal of an unmerged branch comes back with the
// message above and git's own text as its standard error.
Result<Unit> delete_branch(const std::string& target_path, const std::string& branch_name,
                           bool force);

// `git switch -- <name>`; a remote-tracking name such as origin/feature that is not a local
// branch switches to the local `feature`, creating it to track the remote one when missing.
// A switch that git made but then failed after (its post-checkout hook) succeeds with a warning.
Result<Warned<Unit>> switch_branch(const std::string& target_path, const std::string& branch_name);

}  // namespace ostrel::git
