#include "git/discard/plan.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <tuple>

#include "git/discard/footprint.h"
#include "git/discard/open_top.h"
#include "git/lossy_name.h"
#include "platform/paths.h"

namespace ostrel::git {
namespace {

std::string refusal(const std::string& message) {
    return fmt_git_error(exec_error(message));
}

bool is_folder(const std::string& root, const std::string& name) {
    struct stat info {};
    return fstatat(OpenTop(root).fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISDIR(info.st_mode);
}

bool ends_with_separator(const std::string& path) {
    return path.ends_with('/') || path.ends_with('\\');
}

// An untracked target deletes exactly what it names: a file or link, or a folder git lists
// whole or the target names as a folder. A file that has become a folder since it was listed
// is refused: its new files were never shown.
std::optional<std::string> plan_untracked(DiscardJob& job, const std::string& root,
                                          const StatusView& view,
                                          const std::set<std::string>& index) {
    job.untracked = job.deletes = true;
    if (index.contains(job.name))
        return refusal("Not deleted: git tracks " + job.target->path);
    job.folder = is_folder(root, job.name);
    if (!job.folder)
        return std::nullopt;
    if (holds_at_or_under(index, job.name))
        return refusal("Not deleted: git tracks files in " + job.target->path);
    if (!ends_with_separator(job.target->path) && !view.lists_untracked(job.name + "/"))
        return refusal("Not deleted: " + job.target->path + " has become a folder");
    return std::nullopt;
}

bool is_rename(const TrackedChange& change) {
    return change.source && (change.code[0] == 'R' || change.code[1] == 'R');
}

std::optional<std::string> plan_tracked(DiscardJob& job, const StatusView& view,
                                        const std::set<std::string>& index) {
    if (holds_replacement(job.name)) {
        if (auto lossy = lossy_index_name_refusal(index, job.name, job.target->path))
            return fmt_git_error(*lossy);
    }
    const TrackedChange* change = view.change_at(job.name);
    if (!change)
        return std::nullopt;
    if (change->unmerged) {
        return refusal("Not discarded: " + job.target->path +
                       " has a merge conflict; resolve or abort the merge with git");
    }
    if (change->submodule) {
        return refusal("Not discarded: " + job.target->path +
                       " is a submodule; update it with git");
    }
    if (is_rename(*change))
        job.source = change->source;
    else if (!change->head_holds)
        job.deletes = true;  // newly added: git's restore drops it from the index and the disk
    return std::nullopt;
}

NamedRemovals named_removals(const std::vector<DiscardJob>& jobs) {
    NamedRemovals named;
    for (const DiscardJob& job : jobs) {
        if (job.error || job.same_as)
            continue;
        if (job.untracked) {
            (job.folder ? named.folders : named.files).insert(job.name);
        } else if (job.deletes || job.source) {
            named.files.insert(job.name);
            named.index.insert(job.name);
        }
    }
    return named;
}

// Why the job would change what no target names, with `relies_on` filled when it would not.
std::optional<std::string> check_footprint(DiscardJob& job, const Footprint& footprint,
                                           const StatusView& view) {
    FootprintCheck check;
    std::string step = "Not restored: ";
    if (job.untracked) {
        step = "Not deleted: ";
        if (job.folder && !view.lists_untracked(job.name + "/"))
            check = footprint.folder_deletion(job.name);
    } else if (job.deletes) {
        step = "Not deleted: ";
        check = footprint.removal(job.name);
    } else {
        check = footprint.write(job.source ? *job.source : job.name);
        if (!check.in_the_way && job.source) {
            FootprintCheck removal = footprint.removal(job.name);
            check.in_the_way = removal.in_the_way;
            check.relies_on.insert(check.relies_on.end(), removal.relies_on.begin(),
                                   removal.relies_on.end());
        }
    }
    job.relies_on = std::move(check.relies_on);
    if (check.in_the_way)
        return refusal(step + *check.in_the_way);
    return std::nullopt;
}

}  // namespace

const DiscardJob& planned(const DiscardJob& job) {
    return job.same_as ? *job.same_as : job;
}

std::string git_name(const std::string& path) {
    std::string name;
    for (const std::string& part : platform::path_components(path))
        name.append(name.empty() ? "" : "/").append(part);
    return name;
}

std::vector<DiscardJob> plan_discard(const std::string& target_path,
                                     const std::vector<const DiscardFileTarget*>& checked,
                                     const StatusView& view,
                                     const std::set<std::string>& index_paths) {
    std::vector<DiscardJob> jobs;
    jobs.reserve(checked.size());  // `same_as` points into it
    // A tracked row and an untracked one may share a name (a deleted file, and a new one in
    // its place), and an untracked row names a file, or a folder when it ends in a separator.
    std::map<std::tuple<std::string, bool, bool>, const DiscardJob*> first_of_row;
    for (const DiscardFileTarget* target : checked) {
        DiscardJob& job = jobs.emplace_back();
        job.target = target;
        job.name = git_name(target->path);
        const auto row = std::make_tuple(job.name, target->is_untracked,
                                         target->is_untracked && ends_with_separator(target->path));
        if (const auto [first, unseen] = first_of_row.emplace(row, &job); !unseen) {
            job.same_as = first->second;
            continue;
        }
        job.error = target->is_untracked ? plan_untracked(job, target_path, view, index_paths)
                                         : plan_tracked(job, view, index_paths);
    }
    // A refused target removes nothing, so what relied on its removal is checked again.
    for (bool refused_more = true; refused_more;) {
        refused_more = false;
        const NamedRemovals named = named_removals(jobs);
        const Footprint footprint(target_path, view, index_paths, named);
        for (DiscardJob& job : jobs) {
            if (job.error || job.same_as)
                continue;
            job.error = check_footprint(job, footprint, view);
            refused_more = refused_more || job.error.has_value();
        }
    }
    return jobs;
}

}  // namespace ostrel::git
