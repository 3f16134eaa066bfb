#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "git/result.h"

namespace ostrel::git {

// Every index entry of each name, "mode hash stage" per stage, as `git ls-files -s -z` gives.
using IndexEntries = std::map<std::string, std::vector<std::string>>;

Result<IndexEntries> read_index_entries(const std::string& target_path);

// Takes the names out of the index in one run, whatever their stages; the disk is not touched.
Result<Unit> drop_from_index(const std::string& target_path, const std::set<std::string>& names);

// Writes back the entries `before` held for each name whose entries are now `now`, in one run;
// names whose entries are unchanged are left alone.
Result<Unit> write_back_index(const std::string& target_path, const std::set<std::string>& names,
                              const IndexEntries& before, const IndexEntries& now);

}  // namespace ostrel::git
