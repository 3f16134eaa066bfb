#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "git/result.h"

namespace ostrel::git {

// Every index entry of each name, "mode hash stage" per stage, as `git ls-files -s -z` gives.
using IndexEntries = std::map<std::string, std::vector<std::string>>;

// The index entries and the flags kept beside them: `git ls-files -v`'s tag of each name ('S'
// skip-worktree, lower case assume-unchanged, 'H' neither).
struct IndexState {
    IndexEntries entries;
    std::map<std::string, char> tags;
};

Result<IndexState> read_index_entries(const std::string& target_path);

// Takes the names out of the index in one run, whatever their stages; the disk is not touched.
Result<Unit> drop_from_index(const std::string& target_path, const std::set<std::string>& names);

// Writes back the entries and flags `before` held for each name whose entries or flags are now
// `now`'s, in one run and one a flag; names that are unchanged are left alone.
Result<Unit> write_back_index(const std::string& target_path, const std::set<std::string>& names,
                              const IndexState& before, const IndexState& now);

}  // namespace ostrel::git
