#include "git/remote_ops.h"

#include <vector>

#include "git/remote_silence.h"
#include "git/repository_child.h"
#include "git/runner.h"
#include "git/text.h"

namespace ostrel::git {
namespace {

int silence_seconds = kRemoteSilenceSeconds;

// How a failed run is told: git's standard error, and for a pull also its standard output,
// where a merge or rebase that stops writes its CONFLICT lines.
enum class FailureText { Stderr, StderrThenStdout };

Result<std::string> run_remote_op(const std::string& target_path,
                                  const std::vector<std::string>& op,
                                  const std::string& start_failure_message,
                                  FailureText failure_text = FailureText::Stderr) {
    if (auto checked = validate_repo_path(target_path); !checked)
        return checked.error();
    std::vector<std::string> args{"-C", target_path};
    args.insert(args.end(), op.begin(), op.end());
    // With no terminal prompt and an empty standard input, git fails instead of waiting for
    // credentials that nobody can type.
    platform::SpawnOptions options{{{"GIT_TERMINAL_PROMPT", "0"}}, std::nullopt};
    // A remote that stops answering ends the run with the transport's error, not never, and
    // no transport process of git's outlives it.
    for (auto& limit : silence_limits(target_path, silence_seconds))
        options.extra_env.push_back(std::move(limit));
    options.end_process_group = true;
    const platform::CapturedRun run = run_repository_child("git", args, options);
    if (run.start_failure)
        return exec_error(start_failure_message, *run.start_failure);
    if (run.exit_code != 0) {
        const bool with_stdout = failure_text == FailureText::StderrThenStdout;
        return GitError(
            AuthFailed{decode_lossy(run.stderr_bytes + (with_stdout ? run.stdout_bytes : ""))});
    }
    return decode_lossy(run.stdout_bytes);
}

}  // namespace

void set_remote_silence_seconds(int seconds) {
    silence_seconds = seconds;
}

Result<std::string> git_fetch(const std::string& target_path) {
    return run_remote_op(target_path, {"fetch", "--prune"}, "Fetch error");
}

Result<std::string> git_pull(const std::string& target_path) {
    return run_remote_op(target_path, {"pull"}, "Pull error", FailureText::StderrThenStdout);
}

Result<std::string> git_push(const std::string& target_path) {
    return run_remote_op(target_path, {"push"}, "Push error");
}

}  // namespace ostrel::git
