#include "git/discard/discard.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "git/discard/footprint.h"
#include "git/discard/lock.h"
#include "git/discard/open_top.h"
#include "git/discard/plan.h"
#include "git/discard/set_aside.h"
#include "git/discard/tracked.h"
#include "git/lossy_name.h"
#include "git/runner.h"

namespace ostrel::git {
namespace {

// An untracked row is moved out of the worktree whole before anything of it is deleted: a
// delete that fails halfway then leaves the worktree without the row, as asked, and what is
// left in the set-aside folder.
void set_untracked_aside(SetAside& aside, DiscardJob& job, const EntryMover& move) {
    const platform::Removal removal = aside.take_out(job.name, move);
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

// An untracked row the mover claims to have moved but did not is still on disk: it has failed.
// What stands there after its entry was moved is another program's new file.
void check_deleted(const std::string& target_path, const SetAside& aside, DiscardJob& job) {
    struct stat info {};
    if (!job.error && !aside.holds(job.name) &&
        fstatat(OpenTop(target_path).fd(), job.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
        job.error = fmt_git_error(exec_error("Still on disk: " + job.target->path));
}

// The folders that held deleted rows and hold nothing now go too, deepest first; one that
// holds anything stays.
void remove_emptied_folders(const std::string& target_path, const std::set<std::string>& folders) {
    for (auto it = folders.rbegin(); it != folders.rend(); ++it)
        rmdir((target_path + "/" + *it).c_str());
}

// Untracked rows are set aside first: a restore may rely on one being out of its way. The
// tracked targets' entries are then set aside, newly added files (and renames' new paths) taken
// out of the index, and every other path restored in one git run; what failed is put back.
// The set-aside entries of done untracked rows, in a folder of their own (a rename's old path
// may be an untracked row's name), are deleted last.
void run_jobs(const std::string& target_path, const std::string& git_dir,
              std::vector<DiscardJob>& jobs, const EntryMover& move, DiscardResult& result) {
    SetAside aside(target_path, set_aside_folder(git_dir));
    std::set<std::string> not_removed;
    std::vector<DiscardJob*> tracked;
    for (DiscardJob& job : jobs) {
        if (job.same_as)
            continue;
        if (!job.error && job.untracked) {
            set_untracked_aside(aside, job, move);
            check_deleted(target_path, aside, job);
        }
        if (job.error && job.untracked)
            not_removed.insert(job.name);
        if (!job.error && !job.untracked)
            tracked.push_back(&job);
    }
    discard_tracked(target_path, git_dir, tracked, not_removed);
    std::set<std::string> emptied;
    for (const DiscardJob& job : jobs) {
        if (job.error || !job.untracked || !aside.holds(job.name))
            continue;
        aside.drop(job.name);
        for (const std::string& parent : parents(job.name))
            emptied.insert(parent);
        if (auto copy = aside.kept_at(job.name))
            result.kept.push_back({job.target->path, *copy});
    }
    aside.finish();
    remove_emptied_folders(target_path, emptied);
}

// Restored targets first, then deleted ones, each in the order given.
void report(const std::vector<DiscardJob>& jobs, DiscardResult& result) {
    for (bool deletes : {false, true}) {
        for (const DiscardJob& job : jobs) {
            const DiscardJob& outcome = planned(job);
            if (outcome.deletes != deletes)
                continue;
            if (outcome.error)
                result.failed.push_back({job.target->path, *outcome.error});
            else
                result.succeeded.push_back(job.target->path);
        }
    }
}

// The worktree's git folder. Targets are paths from the top of the worktree, as the listing
// gives them: a discard from a folder below it would take them from the wrong place.
Result<std::string> git_dir_at_top(const std::string& target_path) {
    auto where = run_git_bytes(
        target_path, {"rev-parse", "--is-inside-work-tree", "--show-prefix", "--absolute-git-dir"});
    if (!where)
        return where.error();
    // "true", the empty prefix and the git folder, a line each.
    const std::string top = "true\n\n";
    if (!where->starts_with(top) || !where->ends_with("\n"))
        return exec_error("Not discarded: " + target_path + " is not the top folder of a worktree");
    return where->substr(top.size(), where->size() - top.size() - 1);
}

}  // namespace

nlohmann::ordered_json to_json(const DiscardResult& result) {
    auto failed = nlohmann::ordered_json::array();
    for (const DiscardFailure& failure : result.failed)
        failed.push_back({{"path", failure.path}, {"error", failure.error}});
    nlohmann::ordered_json reply = {{"succeeded", result.succeeded}, {"failed", std::move(failed)}};
    if (!result.kept.empty()) {
        auto kept = nlohmann::ordered_json::array();
        for (const DiscardKept& copy : result.kept)
            kept.push_back({{"path", copy.path}, {"copy", copy.copy}});
        reply["kept"] = std::move(kept);
    }
    return reply;
}

platform::Removal move_worktree_entry(const std::string& root, const std::string& relative,
                                      const std::string& to) {
    return platform::move_beneath(root, relative, ".git", to);
}

DiscardResult discard_working_tree_files(const std::string& target_path,
                                         const std::vector<DiscardFileTarget>& targets,
                                         const EntryMover& move) {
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

    // Without git's whole view nothing is known to be safe to restore or delete, and that view
    // is only good while no other discard changes the worktree.
    const Result<std::string> git_dir = git_dir_at_top(target_path);
    std::optional<DiscardLock> lock;
    if (git_dir)
        lock.emplace(*git_dir, kDiscardLockWait);
    if (lock && lock->state() == DiscardLock::State::Busy) {
        for (const DiscardFileTarget* target : checked)
            result.failed.push_back(
                {target->path, fmt_git_error(exec_error("Not discarded: another discard of this "
                                                        "worktree is running; try again when it "
                                                        "has ended"))});
        return result;
    }
    Result<StatusView> view = git_dir ? read_status_view(target_path) : git_dir.error();
    Result<std::set<std::string>> index =
        view ? read_index_paths(target_path) : Result<std::set<std::string>>(view.error());
    if (!view || !index) {
        for (const DiscardFileTarget* target : checked)
            result.failed.push_back({target->path, fmt_git_error(index.error())});
        return result;
    }
    std::vector<DiscardJob> jobs = plan_discard(target_path, checked, *view, *index);
    run_jobs(target_path, *git_dir, jobs, move, result);
    report(jobs, result);
    return result;
}

}  // namespace ostrel::git
