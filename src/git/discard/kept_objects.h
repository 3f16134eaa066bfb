#pragma once

#include <optional>
#include <string>

#include "git/discard/index.h"
#include "git/result.h"

namespace ostrel::git {

// Keeps the objects of index entries a discard takes out of the index reachable until they are
// written back or their target is done: while git runs, nothing else names a staged file's
// content, and a `git gc` meanwhile would delete it. A tree of them is kept under a ref of the
// discard's own, which a discard that dies leaves behind with its set-aside folder.
class KeptObjects {
  public:
    // Keeps the objects of `entries` (a submodule's commit is not this repository's); gives
    // why they cannot be kept.
    std::optional<GitError> keep(const std::string& target_path, const IndexEntries& entries);
    // Lets them go: deletes the ref, when there is one.
    void release(const std::string& target_path);

  private:
    std::optional<std::string> ref_;
};

}  // namespace ostrel::git
