#include "git/worktree_remove.h"

#include <filesystem>

#include "git/nested_repository.h"
#include "git/path_compare.h"
#include "git/runner.h"
#include "git/unit_result.h"
#include "git/worktrees.h"

namespace ostrel::git {

Result<Unit> remove_worktree(const std::string& repo_path, const std::string& worktree_path,
                             bool force) {
    if (same_path(repo_path, worktree_path)) {
        const std::string message = "Cannot remove the main working tree";
        return exec_error(message, message);
    }
    // Git deletes everything below the worktree's top, other repositories included, and sees
    // none of them as a change when they are ignored: they are refused whatever `force` says.
    const std::filesystem::path named(worktree_path);
    auto nested = find_nested_repository(
        named.is_absolute() ? worktree_path : (std::filesystem::path(repo_path) / named).string());
    if (!nested)
        return nested.error();
    if (*nested) {
        const std::string message = "Worktree holds another repository at " + **nested +
                                    "; move it out of the worktree first";
        return exec_error(message, message);
    }
    if (!force) {
        // A status that cannot be had (a deleted folder, say) leaves the verdict to git.
        auto status = run_git(worktree_path, status_of_every_change({"--porcelain"}));
        if (status && !status->empty())
            return GitError{DirtyWorktree{"Worktree is dirty"}};
    }
    // Git's own check before removing runs git status too: it must see untracked files.
    std::vector<std::string> args{"-c", "status.showUntrackedFiles=normal", "worktree", "remove"};
    if (force)
        args.push_back("--force");
    args.insert(args.end(), {"--", worktree_path});
    return as_unit(run_git(repo_path, args));
}

}  // namespace ostrel::git
