/*
 * Walks the tree below top, depth first, and returns the folder holding the first .git entry found
 * below the top level. It passes over top's own .git and any .git that is a link.
 */
#include "git/nested_repository.h"

#include <filesystem>

#include "git/git_error.h"

namespace ostrel::git {
namespace fs = std::filesystem;

Result<std::optional<std::string>> find_nested_repository(const std::string& top) {
    std::error_code failure;
    // A missing top, or one that is not a folder, reports no nested repository rather than an
    // error.
    if (!fs::is_directory(fs::status(top, failure)))
        return std::optional<std::string>{};
    fs::recursive_directory_iterator walk(top, fs::directory_options::none, failure);
    for (; !failure && walk != fs::recursive_directory_iterator(); walk.increment(failure)) {
        const fs::directory_entry& entry = *walk;
        if (entry.path().filename() != ".git")
            continue;
        // At depth 0 the .git is top's own; disabling the pending recursion keeps the walk from
        // searching inside it.
        if (walk.depth() == 0) {
            // The worktree's own link to its repository.
            walk.disable_recursion_pending();
            continue;
        }
        // An error from this check sets failure too, which ends the walk as an error.
        if (entry.is_symlink(failure))
            continue;
        return std::optional<std::string>{entry.path().parent_path().string()};
    }
    // Any failure while walking ends the loop and is reported, with the same text as both message
    // and stderr.
    if (failure) {
        const std::string reason = "Cannot look through " + top + ": " + failure.message();
        return exec_error(reason, reason);
    }
    return std::optional<std::string>{};
}

}  // namespace ostrel::git
