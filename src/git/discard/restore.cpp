#include "git/discard/restore.h"

#include "git/discard/filter_failure.h"
#include "git/discard/written.h"
#include "git/fields.h"
#include "git/runner.h"

namespace ostrel::git {
namespace {

// One git run restores every path given on its standard input, as literal paths ("*.txt"
// names only a file called "*.txt").
Result<std::string> restore(const std::string& target_path, const std::vector<DiscardJob*>& jobs) {
    std::string paths;
    for (const DiscardJob* job : jobs)
        paths.append(restored_path(*job)).push_back('\0');
    return run_git_bytes(target_path,
                         {"--literal-pathspecs", "restore", "--staged", "--worktree",
                          "--pathspec-from-file=-", "--pathspec-file-nul"},
                         std::move(paths));
}

const std::string& stderr_of(const GitError& error) {
    static const std::string none;
    const auto* exec = std::get_if<ExecError>(&error);
    return exec ? exec->stderr_text : none;
}

// Whether git gave up before trying every path: it died, or refused a path up front.
bool stopped_early(const GitError& error) {
    for (const std::string& line : split_fields(stderr_of(error), '\n')) {
        if (line.starts_with("fatal:") || line.starts_with("error: pathspec"))
            return true;
    }
    return false;
}

// The lines of the run's error that name `path`.
std::string lines_naming(const GitError& error, const std::string& path) {
    std::string lines;
    for (const std::string& line : split_fields(stderr_of(error), '\n')) {
        for (std::size_t at = line.find(path); at != std::string::npos;
             at = line.find(path, at + 1)) {
            const std::size_t end = at + path.size();
            if (end == line.size() || line[end] == ':' || line[end] == '\'' || line[end] == ' ') {
                lines += line + "\n";
                break;
            }
        }
    }
    return lines;
}

// Git's reason for `path`: the lines of the run's error that name it, else the whole error. A
// required filter whose program cannot run is worded two ways, as its pipe closes early or
// late: "<path>: smudge filter <driver> failed", or only the program's own error (the shell's
// "not found") and the pipe's end ("the remote end hung up"); the second is led by the first,
// so both name the path and the filter.
std::string reason(const std::string& target_path, const GitError& error, const std::string& path) {
    const std::string lines = lines_naming(error, path);
    if (!lines.empty())
        return fmt_git_error(exec_error("Command git failed", lines));
    const bool pipe_ended =
        stderr_of(error).find("the remote end hung up unexpectedly") != std::string::npos;
    if (const auto driver = pipe_ended ? required_filter_of(target_path, path) : std::nullopt) {
        return fmt_git_error(exec_error(
            "Command git failed",
            "fatal: " + path + ": smudge filter " + *driver + " failed\n" + stderr_of(error)));
    }
    return fmt_git_error(error);
}

// The jobs the run that failed with `error` did not get done, judged by what is there after it;
// a path git's error names has failed whatever is there (a path git does not know, say).
std::vector<DiscardJob*> not_done(const std::string& target_path,
                                  const std::vector<DiscardJob*>& jobs, const GitError& error) {
    const auto written = WrittenFiles::read(target_path);
    if (!written)
        return jobs;
    std::vector<DiscardJob*> left;
    for (DiscardJob* job : jobs) {
        const std::string& path = restored_path(*job);
        if (!lines_naming(error, path).empty() || !written->holds_commit(path))
            left.push_back(job);
    }
    return left;
}

// Halves of `jobs`, which made no progress together with `error`: when both halves fail as the
// whole did, the failure is not one path's (the index is locked, say) but every job's.
void split(const std::string& target_path, const std::vector<DiscardJob*>& jobs,
           const GitError& error);

// After git stopped at a required filter that failed, the jobs whose filter fails too fail
// now, found for all of them in one run, instead of one run of git for each; gives the rest.
std::vector<DiscardJob*> without_failing_filters(const std::string& target_path,
                                                 const std::vector<DiscardJob*>& left,
                                                 const GitError& error) {
    if (stderr_of(error).find(": smudge filter ") == std::string::npos)
        return left;
    std::vector<std::string> paths;
    for (const DiscardJob* job : left)
        paths.push_back(restored_path(*job));
    const std::map<std::string, std::string> failing = failing_smudges(target_path, paths);
    std::vector<DiscardJob*> rest;
    for (DiscardJob* job : left) {
        const std::string& path = restored_path(*job);
        const auto driver = failing.find(path);
        if (driver == failing.end()) {
            rest.push_back(job);
            continue;
        }
        job->error =
            fmt_git_error(exec_error("Command git failed", "fatal: " + path + ": smudge filter " +
                                                               driver->second + " failed\n"));
    }
    return rest;
}

// What a run of `jobs` that failed with `error` came to: the jobs it did not get done fail
// with git's reason, or, when git stopped early, are run again.
void settle(const std::string& target_path, const std::vector<DiscardJob*>& jobs,
            const GitError& error) {
    std::vector<DiscardJob*> left = not_done(target_path, jobs, error);
    if (left.empty())
        return;
    if (stopped_early(error) && left.size() > 1) {
        const std::size_t before = left.size();
        left = without_failing_filters(target_path, left, error);
        if (left.size() < before) {
            if (left.empty())
                return;
            if (auto run = restore(target_path, left); !run)
                settle(target_path, left, run.error());
            return;
        }
    }
    if (!stopped_early(error) || left.size() == 1) {
        for (DiscardJob* job : left)
            job->error = reason(target_path, error, restored_path(*job));
    } else if (left.size() < jobs.size()) {
        if (auto run = restore(target_path, left); !run)
            settle(target_path, left, run.error());
    } else {
        split(target_path, jobs, error);
    }
}

void split(const std::string& target_path, const std::vector<DiscardJob*>& jobs,
           const GitError& error) {
    const auto middle = jobs.begin() + static_cast<std::ptrdiff_t>(jobs.size() / 2);
    const std::vector<DiscardJob*> halves[] = {{jobs.begin(), middle}, {middle, jobs.end()}};
    std::optional<GitError> half_errors[2];
    for (int i = 0; i < 2; ++i) {
        if (auto run = restore(target_path, halves[i]); !run)
            half_errors[i] = run.error();
    }
    const std::string whole = fmt_git_error(error);
    if (half_errors[0] && half_errors[1] && fmt_git_error(*half_errors[0]) == whole &&
        fmt_git_error(*half_errors[1]) == whole) {
        for (DiscardJob* job : jobs)
            job->error = reason(target_path, error, restored_path(*job));
        return;
    }
    for (int i = 0; i < 2; ++i) {
        if (half_errors[i])
            settle(target_path, halves[i], *half_errors[i]);
    }
}

}  // namespace

const std::string& restored_path(const DiscardJob& job) {
    return job.source ? *job.source : job.name;
}

void restore_jobs(const std::string& target_path, const std::vector<DiscardJob*>& jobs) {
    if (jobs.empty())
        return;
    if (auto run = restore(target_path, jobs); !run)
        settle(target_path, jobs, run.error());
}

}  // namespace ostrel::git
