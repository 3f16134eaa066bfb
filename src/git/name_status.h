#pragma once

#include <string_view>
#include <vector>

#include "git/commit_detail.h"

namespace ostrel::git {

// Entries of `--name-status -z` output, every field ended by NUL. A status of one letter (a
// score may follow) comes with one path, or the source and the new path for a rename or copy.
// A merge's combined status has one letter a parent ("RM") and, as `--combined-all-paths`
// writes it, each parent's path and then the merge's own: the change is read against the first
// parent. Paths come verbatim (-z never quotes), so each names the real file. Fields before
// `first` are skipped.
std::vector<FileChange> read_name_status_z(const std::vector<std::string>& fields,
                                           std::size_t first);

}  // namespace ostrel::git
