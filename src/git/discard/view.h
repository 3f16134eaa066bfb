#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "git/result.h"

namespace ostrel::git {

// One path git lists as changed against the current commit or the index.
struct TrackedChange {
    std::string code;                   // the two status letters, '.' for unchanged ("RM", ".D")
    bool submodule = false;             // the path is a submodule (its own checkout)
    bool head_holds = true;             // the current commit holds the path
    bool unmerged = false;              // a merge conflict: the index holds its stages
    bool mode_changed = false;          // the working tree's mode is not the commit's
    std::optional<std::string> source;  // the path a rename or copy came from
};

// What git says about the paths of a working tree, by their names as git writes them (bytes,
// not decoded): `git status --porcelain=v2 -z -uall`.
class StatusView {
  public:
    static StatusView parse(std::string_view output);

    // The change listed under `path` (the new path of a rename), if any.
    const TrackedChange* change_at(const std::string& path) const;
    // Whether `path` is listed as changed, under its own name or as a rename's source.
    bool lists_as_changed(const std::string& path) const;
    // Whether an untracked file is `path` or lies in the folder `path`.
    bool untracked_at_or_under(const std::string& path) const;
    // Whether git lists `path` as untracked, itself or as a folder listed whole ("nested/").
    bool lists_untracked(const std::string& path) const;
    // The untracked names listed in the folder `path`.
    std::vector<std::string> untracked_under(const std::string& path) const;

  private:
    std::map<std::string, TrackedChange> changes_;
    std::set<std::string> sources_;
    std::set<std::string> untracked_;
};

Result<StatusView> read_status_view(const std::string& target_path);

// The paths the index holds, as git writes them (`git ls-files -z`).
Result<std::set<std::string>> read_index_paths(const std::string& target_path);

// Whether `names` holds `path` itself or anything in the folder `path`.
bool holds_at_or_under(const std::set<std::string>& names, const std::string& path);

}  // namespace ostrel::git
