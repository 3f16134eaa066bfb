#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace ostrel::testing {

// Everything a discard could change in a worktree: each file, link and folder below it (the
// repository's own `.git` left out) with its content and mode, ignored ones included, and the
// index entries as `git ls-files -s` gives them. Keys are "disk:<name>" and "index:<name>".
using WorktreeSnapshot = std::map<std::string, std::string>;

WorktreeSnapshot take_snapshot(const std::filesystem::path& root);

// The keys whose entries differ (added, gone or changed), sorted, one a line.
std::string changed_keys(const WorktreeSnapshot& before, const WorktreeSnapshot& after);

// The name a key is about ("d/x.txt" for "index:d/x.txt").
std::string key_name(const std::string& key);

}  // namespace ostrel::testing
