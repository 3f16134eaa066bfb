#pragma once

#include "git/diff_side_files.h"
#include "git/result.h"

namespace ostrel::lib {

// Writes the two sides of one changed file into the private diff folder and starts the
// editor's two-sided diff on them, without waiting for it.
git::Result<git::Unit> open_file_diff_in_editor(const git::DiffRequest& request);

}  // namespace ostrel::lib
