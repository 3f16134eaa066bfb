#include "git/discard.h"

#include <filesystem>
#include <set>

#include "git/discard_plan.h"
#include "git/lossy_name.h"
#include "git/runner.h"

namespace ostrel::git {
namespace {

// One git run restores every path given on its standard input, as literal paths ("*.txt"
// names only a file called "*.txt"): from the current commit in the index and the working
// tree, and a path the commit does not hold (newly added, a rename's new path) leaves both.
Result<std::string> restore(const std::string& target_path, const std::vector<DiscardJob*>& jobs) {
    std::string paths;
    for (const DiscardJob* job : jobs) {
        paths.append(job->name).push_back('\0');
        if (job->source)
            paths.append(*job->source).push_back('\0');
    }
    return run_git_bytes(target_path,
                         {"--literal-pathspecs", "restore", "--staged", "--worktree",
                          "--pathspec-from-file=-", "--pathspec-file-nul"},
                         std::move(paths));
}

// Runs halves of `jobs`, which failed together with `error`, to find which fail. When both
// halves fail as the whole did, the failure is not one path's (the index is locked, say): it
// is every job's.
void find_failures(const std::string& target_path, const std::vector<DiscardJob*>& jobs,
                   const std::string& error) {
    if (jobs.size() == 1) {
        jobs.front()->error = error;
        return;
    }
    const auto middle = jobs.begin() + static_cast<std::ptrdiff_t>(jobs.size() / 2);
    const std::vector<DiscardJob*> halves[] = {{jobs.begin(), middle}, {middle, jobs.end()}};
    std::optional<std::string> half_errors[2];
    for (int i = 0; i < 2; ++i) {
        if (auto run = restore(target_path, halves[i]); !run)
            half_errors[i] = fmt_git_error(run.error());
    }
    if (half_errors[0] == error && half_errors[1] == error) {
        for (DiscardJob* job : jobs)
            job->error = error;
        return;
    }
    for (int i = 0; i < 2; ++i) {
        if (half_errors[i])
            find_failures(target_path, halves[i], *half_errors[i]);
    }
}

// Git drops the folders a dropped file leaves empty; they were the user's and stay.
std::vector<std::string> folders_of_added(const std::string& target_path,
                                          const std::vector<DiscardJob*>& jobs) {
    std::vector<std::string> folders;
    for (const DiscardJob* job : jobs) {
        const std::size_t slash = job->name.rfind('/');
        if (!job->deletes || slash == std::string::npos)
            continue;
        std::string folder = target_path + "/" + job->name.substr(0, slash);
        std::error_code error;
        if (std::filesystem::is_directory(std::filesystem::symlink_status(folder, error)))
            folders.push_back(std::move(folder));
    }
    return folders;
}

void restore_all(const std::string& target_path, const std::vector<DiscardJob*>& jobs) {
    if (jobs.empty())
        return;
    const std::vector<std::string> folders = folders_of_added(target_path, jobs);
    if (auto restored = restore(target_path, jobs); !restored)
        find_failures(target_path, jobs, fmt_git_error(restored.error()));
    for (const std::string& folder : folders) {
        std::error_code ignored;  // a folder that cannot be made again holds nothing
        std::filesystem::create_directories(folder, ignored);
    }
}

void delete_untracked(const std::string& target_path, DiscardJob& job, const FileRemover& remove) {
    const platform::Removal removal = remove(target_path, job.name);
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

// Fails the jobs that rely on a removal that did not happen.
void fail_without(const std::set<std::string>& not_removed, std::vector<DiscardJob*>& jobs) {
    std::erase_if(jobs, [&](DiscardJob* job) {
        for (const std::string& name : job->relies_on) {
            if (not_removed.contains(name)) {
                job->error = fmt_git_error(
                    exec_error("Not restored: " + name + " is in the way and was not removed"));
                return true;
            }
        }
        return false;
    });
}

// Untracked rows are deleted first: a restore may rely on one being out of its way. Git drops a
// file and writes one at its folder's place only in separate runs, so the newly added files
// (and renames' new paths) that a restore relies on go first; every other restore is one run.
void run_jobs(const std::string& target_path, std::vector<DiscardJob>& jobs,
              const FileRemover& remove) {
    std::set<std::string> not_removed, relied_on;
    std::vector<DiscardJob*> first, rest;
    for (DiscardJob& job : jobs) {
        if (!job.error && job.untracked)
            delete_untracked(target_path, job, remove);
        if (job.error && job.untracked)
            not_removed.insert(job.name);
        if (!job.error && !job.untracked)
            relied_on.insert(job.relies_on.begin(), job.relies_on.end());
    }
    for (DiscardJob& job : jobs) {
        if (!job.error && !job.untracked)
            ((job.deletes || job.source) && relied_on.contains(job.name) ? first : rest)
                .push_back(&job);
    }
    fail_without(not_removed, first);
    restore_all(target_path, first);
    for (const DiscardJob* job : first) {
        if (job->error)
            not_removed.insert(job->name);
    }
    fail_without(not_removed, rest);
    restore_all(target_path, rest);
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

// Targets are paths from the top of the worktree, as the listing gives them: a discard from a
// folder below it would take them from the wrong place.
std::optional<GitError> refuse_below_top(const std::string& target_path) {
    auto where = run_git(target_path, {"rev-parse", "--is-inside-work-tree", "--show-prefix"});
    if (!where)
        return where.error();
    if (*where != "true")
        return exec_error("Not discarded: " + target_path + " is not the top folder of a worktree");
    return std::nullopt;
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

    // Without git's whole view nothing is known to be safe to restore or delete.
    std::optional<GitError> unusable = refuse_below_top(target_path);
    Result<StatusView> view =
        unusable ? Result<StatusView>(*unusable) : read_status_view(target_path);
    Result<std::set<std::string>> index =
        view ? read_index_paths(target_path) : Result<std::set<std::string>>(view.error());
    if (!view || !index) {
        for (const DiscardFileTarget* target : checked)
            result.failed.push_back({target->path, fmt_git_error(index.error())});
        return result;
    }
    std::vector<DiscardJob> jobs = plan_discard(target_path, checked, *view, *index);
    run_jobs(target_path, jobs, remove);
    check_done(target_path, jobs);
    report(jobs, result);
    return result;
}

}  // namespace ostrel::git
