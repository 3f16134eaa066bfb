#pragma once

#include <optional>
#include <string>

#include "git/result.h"

namespace ostrel::git {

// One changed file to compare: `commit_hash` is WORKING_TREE for the uncommitted changes.
struct DiffRequest {
    std::string repo_path;
    std::string commit_hash;
    std::string file_path;
    std::optional<std::string> old_path;
    std::string status;
};

// The folder the side files go to; `unusable` says why nothing may be written there.
struct SideFileFolder {
    std::string path;
    std::optional<std::string> unusable;
};

// The two files the editor compares: side files, or the file in the working tree.
struct DiffSides {
    std::string old_side;
    std::string new_side;
};

// Writes each side that only git holds (or that does not exist, as an empty file) into the
// folder as "<prefix>_<name>" and gives both paths. A hash that would put a side file outside
// the folder is refused before anything is written.
Result<DiffSides> write_diff_sides(const DiffRequest& request, const SideFileFolder& folder);

}  // namespace ostrel::git
