#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "git/git_error.h"
#include "platform/remove_beneath.h"

namespace ostrel::git {

struct DiscardFileTarget {
    std::string path;
    bool is_untracked = false;
};

struct DiscardFailure {
    std::string path;
    std::string error;
};

// A discarded file whose moved-away copy could not be deleted (a file in it that may not be
// deleted): the copy stays at `copy` for the user to delete.
struct DiscardKept {
    std::string path;
    std::string copy;
};

struct DiscardResult {
    std::vector<std::string> succeeded;
    std::vector<DiscardFailure> failed;
    std::vector<DiscardKept> kept;  // written as "kept" only when not empty
};

nlohmann::ordered_json to_json(const DiscardResult& result);

// Why a target path may not be discarded, or nothing when it may: it must name something
// inside the worktree folder, relative, without "..", neither the folder itself nor anything
// in a `.git`. '/' and '\' both separate components here.
std::optional<GitError> check_discard_path(const std::string& path);

// Takes one path out of the worktree folder `root` by moving it to `to`, a place in the
// discard's set-aside folder; the file-system seam of untracked rows.
using EntryMover = std::function<platform::Removal(
    const std::string& root, const std::string& relative, const std::string& to)>;

// The real mover: one rename, never following links, keeping folders that hold a repository.
platform::Removal move_worktree_entry(const std::string& root, const std::string& relative,
                                      const std::string& to);

// Deletes untracked rows (each moved out of the worktree whole, then deleted), then restores
// tracked ones from the current commit and drops newly added ones in one git run (a rename on both
// of its paths); every target ends in `succeeded` or `failed`. `target_path` must be the top folder
// of a worktree. A target that would touch more than it names (see plan_discard) fails untouched,
// and one that git did not get done is put back as it was and fails with git's reason.
DiscardResult discard_working_tree_files(const std::string& target_path,
                                         const std::vector<DiscardFileTarget>& targets,
                                         const EntryMover& move = move_worktree_entry);

}  // namespace ostrel::git
