#include "git/discard.h"

#include <set>

#include "git/fields.h"
#include "git/lossy_name.h"
#include "git/name_status.h"
#include "git/runner.h"

namespace ostrel::git {
namespace {

constexpr std::size_t kRestoreChunk = 50;

// Paths reach git as literal paths: "*.txt" names only a file called "*.txt".
Result<std::string> run_on_paths(const std::string& target_path, std::vector<std::string> args,
                                 const std::vector<std::string>& paths) {
    args.insert(args.begin(), "--literal-pathspecs");
    args.push_back("--");
    args.insert(args.end(), paths.begin(), paths.end());
    return run_git(target_path, args);
}

Result<std::string> restore(const std::string& target_path, const std::vector<std::string>& paths) {
    return run_on_paths(target_path, {"restore", "--staged", "--worktree"}, paths);
}

// The files the index holds as newly added, by their real names; a failing listing gives none.
std::set<std::string> staged_added(const std::string& target_path) {
    std::set<std::string> added;
    auto listing = run_git(target_path, {"diff", "--cached", "--name-status", "-z"});
    if (!listing)
        return added;
    for (FileChange& change : read_name_status_z(split_fields(*listing, '\0'), 0)) {
        if (change.status == "added")
            added.insert(std::move(change.path));
    }
    return added;
}

void restore_in_chunks(const std::string& target_path, const std::vector<std::string>& paths,
                       DiscardResult& result) {
    for (std::size_t start = 0; start < paths.size(); start += kRestoreChunk) {
        const std::vector<std::string> chunk(
            paths.begin() + static_cast<std::ptrdiff_t>(start),
            paths.begin() +
                static_cast<std::ptrdiff_t>(std::min(start + kRestoreChunk, paths.size())));
        if (restore(target_path, chunk)) {
            result.succeeded.insert(result.succeeded.end(), chunk.begin(), chunk.end());
            continue;
        }
        // One unknown path fails the whole run; alone, only the files that fail are reported.
        for (const std::string& path : chunk) {
            if (auto restored = restore(target_path, {path}); restored)
                result.succeeded.push_back(path);
            else
                result.failed.push_back({path, fmt_git_error(restored.error())});
        }
    }
}

void delete_file(const std::string& target_path, const std::string& path, bool unstage_first,
                 const FileRemover& remove, DiscardResult& result) {
    if (auto checked = validate_repo_path(target_path); !checked) {
        result.failed.push_back({path, fmt_git_error(checked.error())});
        return;
    }
    if (unstage_first)
        (void)run_on_paths(target_path, {"restore", "--staged"}, {path});
    const platform::Removal removal = remove(target_path, path);
    switch (removal.outcome) {
        case platform::Removal::Outcome::Removed:
        case platform::Removal::Outcome::Missing:
            result.succeeded.push_back(path);
            break;
        case platform::Removal::Outcome::Kept:
            result.failed.push_back(
                {path, fmt_git_error(exec_error("Folder holds a git repository: " + path))});
            break;
        case platform::Removal::Outcome::Failed:
            result.failed.push_back({path, removal.error});
            break;
    }
}

}  // namespace

nlohmann::ordered_json to_json(const DiscardResult& result) {
    auto failed = nlohmann::ordered_json::array();
    for (const DiscardFailure& failure : result.failed)
        failed.push_back({{"path", failure.path}, {"error", failure.error}});
    return {{"succeeded", result.succeeded}, {"failed", std::move(failed)}};
}

platform::Removal remove_worktree_file(const std::string& root, const std::string& relative) {
    return platform::remove_beneath(root, relative, ".git");
}

DiscardResult discard_working_tree_files(const std::string& target_path,
                                         const std::vector<DiscardFileTarget>& targets,
                                         const FileRemover& remove) {
    DiscardResult result;
    if (targets.empty())
        return result;

    std::vector<const DiscardFileTarget*> checked;
    for (const DiscardFileTarget& target : targets) {
        auto refusal = check_discard_path(target.path);
        if (!refusal)  // acting on a lossily listed name would reach no file, or the wrong one
            refusal = lossy_name_refusal(target_path, target.path);
        if (refusal)
            result.failed.push_back({target.path, fmt_git_error(*refusal)});
        else
            checked.push_back(&target);
    }

    const std::set<std::string> added = staged_added(target_path);
    std::vector<std::string> to_restore;
    std::vector<const DiscardFileTarget*> to_delete;
    for (const DiscardFileTarget* target : checked) {
        if (target->is_untracked || added.contains(target->path))
            to_delete.push_back(target);
        else
            to_restore.push_back(target->path);
    }

    restore_in_chunks(target_path, to_restore, result);
    for (const DiscardFileTarget* target : to_delete)
        delete_file(target_path, target->path, added.contains(target->path), remove, result);
    return result;
}

}  // namespace ostrel::git
