#include "git/discard/tracked.h"

#include <algorithm>

#include "git/discard/index.h"
#include "git/discard/kept_objects.h"
#include "git/discard/restore.h"
#include "git/discard/set_aside.h"
#include "git/discard/written.h"

namespace ostrel::git {
namespace {

std::string failure(const std::string& message) {
    return fmt_git_error(exec_error(message));
}

// Every name the job changes: its own and a rename's old path.
std::vector<std::string> names_of(const DiscardJob& job) {
    std::vector<std::string> names{job.name};
    if (job.source)
        names.push_back(*job.source);
    return names;
}

bool drops(const DiscardJob& job) {
    return job.deletes || job.source;
}

// Fails the jobs that rely on a removal that did not happen, until no more fail.
void fail_relying(std::set<std::string>& not_removed, const std::vector<DiscardJob*>& jobs) {
    for (bool more = true; more;) {
        more = false;
        for (DiscardJob* job : jobs) {
            if (job->error) {
                if (drops(*job))
                    not_removed.insert(job->name);
                continue;
            }
            const auto missing =
                std::find_if(job->relies_on.begin(), job->relies_on.end(),
                             [&](const std::string& name) { return not_removed.contains(name); });
            if (missing != job->relies_on.end()) {
                job->error =
                    failure("Not restored: " + *missing + " is in the way and was not removed");
                more = true;
            }
        }
    }
}

// The index entries of the jobs' names.
IndexEntries entries_of(const IndexEntries& index, const std::vector<DiscardJob*>& jobs) {
    IndexEntries entries;
    for (const DiscardJob* job : jobs) {
        for (const std::string& name : names_of(*job)) {
            if (const auto found = index.find(name); found != index.end())
                entries.insert(*found);
        }
    }
    return entries;
}

// Moves the jobs' entries out of the way, deepest names first (a file before the folder that
// holds it), after a note of their index entries (`git update-index -z --index-info` reads it);
// a job whose entry cannot be moved fails here, untouched.
void set_aside(SetAside& aside, const IndexEntries& index, const std::vector<DiscardJob*>& jobs) {
    std::vector<std::pair<std::string, DiscardJob*>> names;
    std::string note;
    for (const auto& [name, entries] : entries_of(index, jobs)) {
        for (const std::string& entry : entries)
            note.append(entry + "\t" + name).push_back('\0');
    }
    for (DiscardJob* job : jobs) {
        for (std::string& name : names_of(*job)) {
            aside.record_folders(name);
            names.emplace_back(std::move(name), job);
        }
    }
    if (auto refused = aside.keep_note("index", note)) {
        for (DiscardJob* job : jobs)
            job->error = failure("Not discarded: " + *refused);
        return;
    }
    std::sort(names.begin(), names.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [name, job] : names) {
        if (job->error)
            continue;
        if (auto refused = aside.move_out(name))
            job->error = failure("Not discarded: cannot set " + name + " aside: " + *refused);
    }
}

// Puts the failed jobs back: their entries on disk, the folders on their way, their index
// entries; a step that cannot be undone is added to the job's reason. Gives whether their index
// entries are back.
bool put_back(const std::string& target_path, SetAside& aside, const IndexState& before,
              const std::vector<DiscardJob*>& failed) {
    std::vector<std::pair<std::string, DiscardJob*>> names;
    std::set<std::string> index_names;
    for (DiscardJob* job : failed) {
        for (std::string& name : names_of(*job)) {
            index_names.insert(name);
            names.emplace_back(std::move(name), job);
        }
    }
    if (names.empty())
        return true;
    // A folder before what it holds: the reverse of the order they were set aside in.
    std::sort(names.begin(), names.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    // Only git's own write at a restored path may be removed; a rename's new path and a newly
    // added file are never written by git here.
    const auto records = WrittenFiles::read(target_path);
    for (const auto& [name, job] : names) {
        const auto written_by_git = [&, job = job](const std::string& at) {
            return records && at == restored_path(*job) && !job->deletes && records->wrote(at);
        };
        if (auto stuck = aside.put_back(name, written_by_git))
            *job->error += "; " + *stuck;
        aside.restore_folders(name);
    }
    const auto now = read_index_entries(target_path);
    const auto written =
        now ? write_back_index(target_path, index_names, before, *now) : Result<Unit>(now.error());
    if (!written) {
        for (DiscardJob* job : failed)
            *job->error +=
                "; its index entries were not put back: " + fmt_git_error(written.error());
    }
    return static_cast<bool>(written);
}

}  // namespace

void discard_tracked(const std::string& target_path, const std::string& git_dir,
                     const std::vector<DiscardJob*>& jobs, std::set<std::string> not_removed) {
    fail_relying(not_removed, jobs);
    const auto before = read_index_entries(target_path);
    if (!before) {
        for (DiscardJob* job : jobs) {
            if (!job->error)
                job->error = fmt_git_error(before.error());
        }
        return;
    }
    std::vector<DiscardJob*> live;
    for (DiscardJob* job : jobs) {
        if (!job->error)
            live.push_back(job);
    }
    KeptObjects kept;
    if (auto unkept = kept.keep(target_path, entries_of(before->entries, live))) {
        for (DiscardJob* job : live)
            job->error = fmt_git_error(*unkept);
        return;
    }
    SetAside aside(target_path, set_aside_folder(git_dir));
    set_aside(aside, before->entries, live);
    fail_relying(not_removed, live);

    std::set<std::string> dropped;
    for (const DiscardJob* job : live) {
        if (!job->error && drops(*job))
            dropped.insert(job->name);
    }
    if (auto run = drop_from_index(target_path, dropped); !run) {
        for (DiscardJob* job : live) {
            if (!job->error && drops(*job))
                job->error = fmt_git_error(run.error());
        }
    }
    fail_relying(not_removed, live);

    std::vector<DiscardJob*> restored, failed;
    for (DiscardJob* job : live) {
        if (!job->error && !job->deletes)
            restored.push_back(job);
    }
    restore_jobs(target_path, restored);
    for (DiscardJob* job : live) {
        if (job->error)
            failed.push_back(job);
    }
    const bool index_back = put_back(target_path, aside, *before, failed);
    for (const DiscardJob* job : live) {
        if (!job->error) {
            for (const std::string& name : names_of(*job))
                aside.drop(name);
        }
    }
    aside.finish();
    if (index_back)
        kept.release(target_path);
}

}  // namespace ostrel::git
