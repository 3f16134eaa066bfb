#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "git/discard/discard.h"
#include "git/discard/view.h"

namespace ostrel::git {

// One target that passed the path checks, and what discarding it takes.
struct DiscardJob {
    const DiscardFileTarget* target = nullptr;
    std::string name;        // the path as git writes it
    bool untracked = false;  // deleted from disk here: an untracked file, or a folder row whole
    bool folder = false;     // untracked, and a folder on disk when planned
    bool deletes = false;    // listed among deletions: untracked, or newly added (git drops it)
    std::optional<std::string> source;   // a rename's old path, restored with the new one
    std::vector<std::string> relies_on;  // untracked rows' names to be deleted before it
    std::optional<std::string> error;    // why it was refused or failed; none while it may succeed
    // An earlier target of the same name: this one is not planned and shares its outcome.
    const DiscardJob* same_as = nullptr;
};

// The job whose outcome `job` reports: its own, or that of the earlier target of its name.
const DiscardJob& planned(const DiscardJob& job);

// The path as git writes it: '.' components and empty ones (a trailing '/') dropped.
std::string git_name(const std::string& path);

// Divides the checked targets between git's restore (which writes the current commit's file,
// or drops a newly added one) and deleting here, and refuses, before anything changes, every
// target that would change what no target names: something in the way of a restore, a folder
// at an untracked file's place, a merge conflict, a submodule, a name not UTF-8. Rows that name
// one path ("a", "./a", "a/" of a tracked file) are planned once.
std::vector<DiscardJob> plan_discard(const std::string& target_path,
                                     const std::vector<const DiscardFileTarget*>& checked,
                                     const StatusView& view,
                                     const std::set<std::string>& index_paths);

}  // namespace ostrel::git
