#include "git/discard.h"

#include "git/discard_plan.h"
#include "git/lossy_name.h"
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

// Restores from the current commit in the index and the working tree; a path the commit does
// not hold (a rename's new path) leaves both.
Result<std::string> restore(const std::string& target_path, const std::vector<DiscardJob*>& jobs) {
    std::vector<std::string> paths;
    for (const DiscardJob* job : jobs) {
        paths.push_back(job->target->path);
        if (job->source)
            paths.push_back(*job->source);
    }
    return run_on_paths(target_path, {"restore", "--staged", "--worktree"}, paths);
}

void restore_in_chunks(const std::string& target_path, const std::vector<DiscardJob*>& jobs) {
    for (std::size_t start = 0; start < jobs.size(); start += kRestoreChunk) {
        const std::vector<DiscardJob*> chunk(
            jobs.begin() + static_cast<std::ptrdiff_t>(start),
            jobs.begin() +
                static_cast<std::ptrdiff_t>(std::min(start + kRestoreChunk, jobs.size())));
        if (restore(target_path, chunk))
            continue;
        // One unknown path fails the whole run; alone, only the files that fail are reported.
        for (DiscardJob* job : chunk) {
            if (auto restored = restore(target_path, {job}); !restored)
                job->error = fmt_git_error(restored.error());
        }
    }
}

void delete_file(const std::string& target_path, DiscardJob& job, const FileRemover& remove) {
    if (auto checked = validate_repo_path(target_path); !checked) {
        job.error = fmt_git_error(checked.error());
        return;
    }
    if (job.unstage_first)
        (void)run_on_paths(target_path, {"restore", "--staged"}, {job.target->path});
    const platform::Removal removal = remove(target_path, job.target->path);
    switch (removal.outcome) {
        case platform::Removal::Outcome::Removed:
        case platform::Removal::Outcome::Missing:
            break;
        case platform::Removal::Outcome::Kept:
            job.error =
                fmt_git_error(exec_error("Folder holds a git repository: " + job.target->path));
            break;
        case platform::Removal::Outcome::Failed:
            job.error = removal.error;
            break;
    }
}

// Why git still lists what the job discarded, in the way its target named it.
std::optional<std::string> still_changed(const DiscardJob& job, const StatusView& view) {
    if (job.target->is_untracked) {
        if (!view.untracked_at_or_under(job.name))
            return std::nullopt;
        return fmt_git_error(exec_error("Git still lists " + job.target->path + " as untracked"));
    }
    for (const std::string* path : {&job.name, job.source ? &*job.source : nullptr}) {
        if (!path || !view.lists_as_changed(*path))
            continue;
        const TrackedChange* change = view.change_at(*path);
        return fmt_git_error(exec_error("Git still lists " + *path + " as changed" +
                                        (change ? " (" + change->code + ")" : "")));
    }
    return std::nullopt;
}

// Success means done: what git still lists as changed after the discard has failed.
void check_done(const std::string& target_path, std::vector<DiscardJob>& jobs) {
    const auto view = read_status_view(target_path);
    if (!view)
        return;
    for (DiscardJob& job : jobs) {
        if (!job.error)
            job.error = still_changed(job, *view);
    }
}

void run_jobs(const std::string& target_path, std::vector<DiscardJob>& jobs,
              const FileRemover& remove) {
    std::vector<DiscardJob*> to_restore;
    for (DiscardJob& job : jobs) {
        if (!job.error && job.deletes_first)
            delete_file(target_path, job, remove);
        else if (!job.error && !job.deletes)
            to_restore.push_back(&job);
    }
    restore_in_chunks(target_path, to_restore);
    for (DiscardJob& job : jobs) {
        if (!job.error && job.deletes && !job.deletes_first)
            delete_file(target_path, job, remove);
    }
}

// Restored targets first, then deleted ones, each in the order given.
void report(const std::vector<DiscardJob>& jobs, DiscardResult& result) {
    for (bool deletes : {false, true}) {
        for (const DiscardJob& job : jobs) {
            if (job.deletes != deletes)
                continue;
            if (job.error)
                result.failed.push_back({job.target->path, *job.error});
            else
                result.succeeded.push_back(job.target->path);
        }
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

    // Without git's view nothing is known to be safe to restore or delete.
    const auto view = read_status_view(target_path);
    if (!view) {
        for (const DiscardFileTarget* target : checked)
            result.failed.push_back({target->path, fmt_git_error(view.error())});
        return result;
    }
    std::vector<DiscardJob> jobs = plan_discard(target_path, checked, *view);
    run_jobs(target_path, jobs, remove);
    check_done(target_path, jobs);
    report(jobs, result);
    return result;
}

}  // namespace ostrel::git
