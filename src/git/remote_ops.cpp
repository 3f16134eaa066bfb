#include "git/remote_ops.h"

#include <optional>
#include <vector>

#include "git/repository_child.h"
#include "git/runner.h"
#include "git/text.h"
#include "git/url_credentials.h"

namespace ostrel::git {
namespace {

// How a failed run is told: git's standard error, and for a pull also its standard output,
// where a merge or rebase that stops writes its CONFLICT lines.
enum class FailureText { Stderr, StderrThenStdout };

// `git -C <target_path> <op>`: no prompts, and what git leaves running that still holds its
// pipes (ssh, a remote helper) ends with it. A git that cannot start is the ExecError
// `start_failure_message`.
Result<platform::CapturedRun> run_remote_git(const std::string& target_path,
                                             const std::vector<std::string>& op,
                                             const std::string& start_failure_message) {
    if (auto checked = validate_repo_path(target_path); !checked)
        return checked.error();
    std::vector<std::string> args{"-C", target_path};
    args.insert(args.end(), op.begin(), op.end());
    // With no terminal prompt and an empty standard input, git fails instead of waiting for
    // credentials that nobody can type.
    platform::SpawnOptions options{{{"GIT_TERMINAL_PROMPT", "0"}}, std::nullopt};
    options.end_process_group = true;
    platform::CapturedRun run = run_repository_child("git", args, options);
    if (run.start_failure)
        return exec_error(start_failure_message, *run.start_failure);
    return run;
}

// git's text as the page gets it: decoded, and without the passwords of remote URLs.
std::string shown(const std::string& target_path, const std::string& bytes) {
    return without_url_credentials(target_path, decode_lossy(bytes));
}

// git's standard output, or AuthFailed with its text when it failed; `failure_note` follows
// that text.
Result<std::string> answer(const std::string& target_path, const platform::CapturedRun& run,
                           FailureText failure_text, const std::string& failure_note = {}) {
    if (run.exit_code == 0)
        return shown(target_path, run.stdout_bytes);
    const bool with_stdout = failure_text == FailureText::StderrThenStdout;
    return GitError(
        AuthFailed{shown(target_path, run.stderr_bytes + (with_stdout ? run.stdout_bytes : "")) +
                   failure_note});
}

// The newest stash entry, if any.
std::optional<std::string> newest_stash(const std::string& target_path) {
    auto stash = run_git(target_path, {"rev-parse", "-q", "--verify", "refs/stash"});
    return stash ? std::optional(*stash) : std::nullopt;
}

}  // namespace

Result<std::string> git_fetch(const std::string& target_path) {
    const auto run = run_remote_git(target_path, {"fetch", "--prune"}, "Fetch error");
    if (!run)
        return run.error();
    return answer(target_path, *run, FailureText::Stderr);
}

Result<Warned<std::string>> git_pull(const std::string& target_path) {
    const auto stash_before = newest_stash(target_path);
    const auto run = run_remote_git(target_path, {"pull"}, "Pull error");
    if (!run)
        return run.error();
    auto output = answer(target_path, *run, FailureText::StderrThenStdout);
    if (!output)
        return output.error();
    Warned<std::string> pulled{std::move(output).value()};
    // A new stash entry left after a successful pull holds the user's uncommitted changes,
    // which git stashed and could not put back cleanly (rebase.autoStash, merge.autoStash);
    // git's standard error says so, and where they are.
    const auto stash_after = newest_stash(target_path);
    if (stash_after && stash_after != stash_before)
        pulled.warning = shown(target_path, run->stderr_bytes);
    return pulled;
}

Result<std::string> git_push(const std::string& target_path) {
    const auto run = run_remote_git(target_path, {"push"}, "Push error");
    if (!run)
        return run.error();
    // Cut before the remote answered, the push may all the same have been taken (its hook
    // finished after the end, or its answer was lost).
    const std::string note =
        run->ended_by_watch ? "The remote may have taken the push: fetch to see whether it did.\n"
                            : "";
    return answer(target_path, *run, FailureText::Stderr, note);
}

}  // namespace ostrel::git
