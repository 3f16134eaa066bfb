#include "git/discard/restore.h"

#include "git/discard/filter_failure.h"
#include "git/discard/written.h"
#include "git/fields.h"
#include "git/repository_child.h"
#include "git/text.h"

namespace ostrel::git {
namespace {

// A restore run that did not succeed: git's error, and whether git died (it then may not have
// tried every path). Git's text is in the user's language, so that is told by the exit code.
struct RunFailure {
    GitError error;
    bool died = false;
};

// One git run restores every path given on its standard input, as literal paths ("*.txt"
// names only a file called "*.txt").
std::optional<RunFailure> restore(const std::string& target_path,
                                  const std::vector<DiscardJob*>& jobs) {
    platform::SpawnOptions options;
    options.input.emplace();
    for (const DiscardJob* job : jobs)
        options.input->append(restored_path(*job)).push_back('\0');
    const platform::CapturedRun run =
        run_repository_child("git",
                             {"-C", target_path, "--literal-pathspecs", "restore", "--staged",
                              "--worktree", "--pathspec-from-file=-", "--pathspec-file-nul"},
                             std::move(options));
    if (run.start_failure)
        return RunFailure{exec_error("Failed to execute git: " + *run.start_failure), true};
    if (run.exit_code == 0)
        return std::nullopt;
    constexpr int kDied = 128;  // git's exit on a fatal error
    return RunFailure{exec_error("Command git failed", decode_lossy(run.stderr_bytes)),
                      !run.exit_code || *run.exit_code == kDied};
}

const std::string& stderr_of(const GitError& error) {
    static const std::string none;
    const auto* exec = std::get_if<ExecError>(&error);
    return exec ? exec->stderr_text : none;
}

bool bounds_a_path(char c) {
    return c == ' ' || c == '\'' || c == '"' || c == '\t';
}

// The lines of the run's error that name `path`: the whole path, not the end of a longer one.
std::string lines_naming(const GitError& error, const std::string& path) {
    std::string lines;
    for (const std::string& line : split_fields(stderr_of(error), '\n')) {
        for (std::size_t at = line.find(path); at != std::string::npos;
             at = line.find(path, at + 1)) {
            const std::size_t end = at + path.size();
            const bool starts = at == 0 || bounds_a_path(line[at - 1]);
            if (starts && (end == line.size() || line[end] == ':' || bounds_a_path(line[end]))) {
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

// Halves of `jobs`, which made no progress together with `failure`: when both halves fail as
// the whole did, the failure is not one path's (the index is locked, say) but every job's.
void split(const std::string& target_path, const std::vector<DiscardJob*>& jobs,
           const RunFailure& failure);

void fail_with_reason(const std::string& target_path, const std::vector<DiscardJob*>& jobs,
                      const GitError& error) {
    for (DiscardJob* job : jobs)
        job->error = reason(target_path, error, restored_path(*job));
}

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

// What a run of `jobs` that failed came to: the jobs it did not get done fail with git's
// reason. A run that may have stopped early (git died, or did nothing: it refuses paths it does
// not know before starting) first has the jobs whose required filter fails found together; then
// it fails the jobs its error names, and the others are run again.
void settle(const std::string& target_path, const std::vector<DiscardJob*>& jobs,
            const RunFailure& failure) {
    std::vector<DiscardJob*> left = not_done(target_path, jobs, failure.error);
    if (left.empty())
        return;
    const bool maybe_stopped = failure.died || left.size() == jobs.size();
    if (maybe_stopped && left.size() > 1) {
        const std::size_t before = left.size();
        left = without_failing_filters(target_path, left, failure.error);
        if (left.size() < before) {
            if (!left.empty())
                if (auto run = restore(target_path, left))
                    settle(target_path, left, *run);
            return;
        }
    }
    if (!maybe_stopped || left.size() == 1)
        return fail_with_reason(target_path, left, failure.error);
    std::vector<DiscardJob*> named, again;
    for (DiscardJob* job : left)
        (lines_naming(failure.error, restored_path(*job)).empty() ? again : named).push_back(job);
    fail_with_reason(target_path, named, failure.error);
    if (named.empty() && left.size() == jobs.size())
        return split(target_path, jobs, failure);
    if (!again.empty()) {
        if (auto run = restore(target_path, again))
            settle(target_path, again, *run);
    }
}

void split(const std::string& target_path, const std::vector<DiscardJob*>& jobs,
           const RunFailure& failure) {
    const auto middle = jobs.begin() + static_cast<std::ptrdiff_t>(jobs.size() / 2);
    const std::vector<DiscardJob*> halves[] = {{jobs.begin(), middle}, {middle, jobs.end()}};
    std::optional<RunFailure> half_failures[2];
    for (int i = 0; i < 2; ++i)
        half_failures[i] = restore(target_path, halves[i]);
    const std::string whole = fmt_git_error(failure.error);
    if (half_failures[0] && half_failures[1] && fmt_git_error(half_failures[0]->error) == whole &&
        fmt_git_error(half_failures[1]->error) == whole)
        return fail_with_reason(target_path, jobs, failure.error);
    for (int i = 0; i < 2; ++i) {
        if (half_failures[i])
            settle(target_path, halves[i], *half_failures[i]);
    }
}

}  // namespace

const std::string& restored_path(const DiscardJob& job) {
    return job.source ? *job.source : job.name;
}

void restore_jobs(const std::string& target_path, const std::vector<DiscardJob*>& jobs) {
    if (jobs.empty())
        return;
    if (auto run = restore(target_path, jobs))
        settle(target_path, jobs, *run);
}

}  // namespace ostrel::git
