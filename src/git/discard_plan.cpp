/*
 * Turns the checked discard targets into jobs in three passes. The first pass marks each target as
 * a delete or a restore. It refuses untracked targets git tracks, submodules, and names that may
 * stand for index names not UTF-8. The second pass refuses restores blocked by untracked files the
 * user did not also send. The third flags untracked targets a restore will write over, so they are
 * deleted first. The index is read at most once, through LazyIndex, and only when a target needs
 * it.
 */
#include "git/discard_plan.h"

#include <set>

#include "git/lossy_name.h"
#include "platform/paths.h"

namespace ostrel::git {
namespace {

std::string refusal(const std::string& message) {
    return fmt_git_error(exec_error(message));
}

// The index, read once and only when a target needs it.
class LazyIndex {
  public:
    // Keeps a reference to the caller's string, so it must not outlive target_path, as
    // plan_discard's local does not.
    explicit LazyIndex(const std::string& target_path) : target_path_(target_path) {}

    // The first call reads and caches the result, error included, so a failed read is not retried
    // and every later call gets the same error.
    const Result<std::set<std::string>>& paths() {
        if (!paths_)
            paths_ = read_index_paths(target_path_);
        return *paths_;
    }

  private:
    const std::string& target_path_;
    std::optional<Result<std::set<std::string>>> paths_;
};

// A target sent as untracked is deleted only when git tracks nothing at or under its path: a
// stale listing must not turn tracked files (and their edits) into a folder wiped as untracked.
std::optional<std::string> refuse_untracked(const DiscardJob& job, LazyIndex& index) {
    // A failed index read refuses the delete, since nothing can then be shown to be untracked.
    const auto& paths = index.paths();
    if (!paths)
        return fmt_git_error(paths.error());
    if (paths->contains(job.name))
        return refusal("Not deleted: git tracks " + job.target->path);
    if (holds_at_or_under(*paths, job.name))
        return refusal("Not deleted: git tracks files in " + job.target->path);
    return std::nullopt;
}

bool is_rename(const TrackedChange& change) {
    return change.source && (change.code[0] == 'R' || change.code[1] == 'R');
}

std::optional<std::string> plan_tracked(DiscardJob& job, const StatusView& view, LazyIndex& index) {
    // The lossy-name check runs only for names holding U+FFFD; if the index cannot be read, this
    // check is passed over rather than refusing.
    if (holds_replacement(job.name)) {
        if (const auto& paths = index.paths(); paths) {
            if (auto lossy = lossy_index_name_refusal(*paths, job.name, job.target->path))
                return fmt_git_error(*lossy);
        }
    }
    const TrackedChange* change = view.change_at(job.name);
    if (change && change->submodule) {
        return refusal("Not discarded: " + job.target->path +
                       " is a submodule; update it with git");
    }
    // An 'A' in the index column means the file is new to the index, so discarding it means
    // unstaging it and deleting the file.
    if (change && change->code[0] == 'A') {
        job.deletes = job.unstage_first = true;
        return std::nullopt;
    }
    // For a rename in either column, the old path is restored together with the new one.
    if (change && is_rename(*change))
        job.source = change->source;
    return std::nullopt;
}

// A restore writes the file anew: an untracked file at its place is the user's own and is kept,
// unless the user sent it too, and then it goes first.
std::optional<std::string> refuse_overwrite(const DiscardJob& job, const StatusView& view,
                                            const std::set<std::string>& sent_untracked) {
    // Both the target's name and a rename's old path are checked; the null entry stands for a job
    // with no source.
    for (const std::string* path : {&job.name, job.source ? &*job.source : nullptr}) {
        if (path && view.untracked_at_or_under(*path) && !sent_untracked.contains(*path))
            return refusal("Not restored: an untracked file is in the way: " + *path);
    }
    return std::nullopt;
}

}  // namespace

std::string git_name(const std::string& path) {
    std::string name;
    for (const std::string& part : platform::path_components(path))
        name.append(name.empty() ? "" : "/").append(part);
    return name;
}

std::vector<DiscardJob> plan_discard(const std::string& target_path,
                                     const std::vector<const DiscardFileTarget*>& checked,
                                     const StatusView& view) {
    LazyIndex index(target_path);
    std::vector<DiscardJob> jobs;
    std::set<std::string> sent_untracked;
    for (const DiscardFileTarget* target : checked) {
        DiscardJob job;
        job.target = target;
        job.name = git_name(target->path);
        if (target->is_untracked) {
            job.deletes = true;
            job.error = refuse_untracked(job, index);
            if (!job.error)
                sent_untracked.insert(job.name);
        } else {
            job.error = plan_tracked(job, view, index);
        }
        jobs.push_back(std::move(job));
    }
    std::set<std::string> restored;
    // Runs after the first loop so sent_untracked is complete, and an untracked target later in
    // the list still counts.
    for (DiscardJob& job : jobs) {
        if (job.error || job.deletes)
            continue;
        job.error = refuse_overwrite(job, view, sent_untracked);
        if (!job.error) {
            restored.insert(job.name);
            if (job.source)
                restored.insert(*job.source);
        }
    }
    // An untracked target whose name a restore will write is deleted before that restore; every
    // other job gets false.
    for (DiscardJob& job : jobs)
        job.deletes_first = job.target->is_untracked && restored.contains(job.name);
    return jobs;
}

}  // namespace ostrel::git
