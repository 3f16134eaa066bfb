#pragma once

#include <string_view>
#include <vector>

#include "git/commit_detail.h"

namespace ostrel::git {

// Entries of `--name-status -z` output: a status field, then one path, or the source and the
// new path for a rename or copy, every field ended by NUL. Paths come verbatim (-z never quotes),
// so each names the real file. Fields before `first` are skipped.
std::vector<FileChange> read_name_status_z(const std::vector<std::string>& fields,
                                           std::size_t first);

}  // namespace ostrel::git
