#pragma once

#include <optional>
#include <string>
#include <vector>

#include "git/discard.h"
#include "git/discard_view.h"

namespace ostrel::git {

// One target that passed the path checks, and what discarding it takes.
struct DiscardJob {
    const DiscardFileTarget* target = nullptr;
    std::string name;            // the path as git writes it
    bool deletes = false;        // deleted from disk (untracked or newly added), else restored
    bool unstage_first = false;  // newly added: taken out of the index before the delete
    bool deletes_first = false;  // an untracked file in the way of a restore of this call
    std::optional<std::string> source;  // a rename's old path, restored with the new one
    std::optional<std::string> error;   // why it was refused or failed; none while it may succeed
};

// The path as git writes it: '.' components and empty ones (a trailing '/') dropped.
std::string git_name(const std::string& path);

// Divides the checked targets between restoring and deleting by git's view of their paths, and
// refuses what would change more, or other, than the target names: a folder or file git tracks
// sent as untracked, a submodule, a restore over an untracked file not sent too, a listed name
// that stands for an index name not UTF-8.
std::vector<DiscardJob> plan_discard(const std::string& target_path,
                                     const std::vector<const DiscardFileTarget*>& checked,
                                     const StatusView& view);

}  // namespace ostrel::git
