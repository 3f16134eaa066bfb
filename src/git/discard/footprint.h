#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "git/discard/open_top.h"
#include "git/discard/view.h"

namespace ostrel::git {

// The folders on the way to a name: "a", "a/b" for "a/b/c".
std::vector<std::string> parents(const std::string& name);

// What the ticked rows take away, by names as git writes them.
struct NamedRemovals {
    std::set<std::string> files;    // removed from disk: a file or link of that name
    std::set<std::string> folders;  // removed from disk with everything in them
    std::set<std::string> index;    // taken out of the index
};

// What a step would change beyond the rows given: the first thing in its way, or, when nothing
// is, the names of other rows' removals it relies on (they must happen first).
struct FootprintCheck {
    std::optional<std::string> in_the_way;  // "an untracked file is in the way: d"
    std::vector<std::string> relies_on;
};

// Checks steps against the disk below `root` and git's whole view of it, before anything changes.
class Footprint {
  public:
    Footprint(const std::string& root, const StatusView& view,
              const std::set<std::string>& index_paths, const NamedRemovals& named);

    // Writing `name` from the current commit: each parent must be a folder or absent, and
    // whatever stands at `name` (other than the tracked file itself) must be removed by a row.
    FootprintCheck write(const std::string& name) const;
    // Removing the added file `name`: a folder at its place must be emptied by rows.
    FootprintCheck removal(const std::string& name) const;
    // Deleting the untracked folder `name` whole: git must list everything in it as untracked.
    FootprintCheck folder_deletion(const std::string& name) const;

  private:
    std::string describe(const std::string& name, bool folder, bool link) const;
    void check_contents(const std::string& name, FootprintCheck& check, bool untracked_only) const;

    const std::string& root_;
    OpenTop top_;
    const StatusView& view_;
    const std::set<std::string>& index_;
    const NamedRemovals& named_;
};

}  // namespace ostrel::git
