#include "git/remote_ops.h"

#include <vector>

#include "git/runner.h"
#include "git/text.h"
#include "platform/spawn.h"

namespace ostrel::git {
namespace {

Result<std::string> run_remote_op(const std::string& target_path,
                                  const std::vector<std::string>& op,
                                  const std::string& start_failure_message) {
    if (auto checked = validate_repo_path(target_path); !checked)
        return checked.error();
    std::vector<std::string> args{"-C", target_path};
    args.insert(args.end(), op.begin(), op.end());
    // With no terminal prompt and an empty standard input, git fails instead of waiting for
    // credentials that nobody can type.
    const platform::SpawnOptions options{{{"GIT_TERMINAL_PROMPT", "0"}}, std::nullopt};
    const platform::CapturedRun run = platform::run_captured("git", args, options);
    if (run.start_failure)
        return exec_error(start_failure_message, *run.start_failure);
    if (run.exit_code != 0)
        return GitError(AuthFailed{decode_lossy(run.stderr_bytes)});
    return decode_lossy(run.stdout_bytes);
}

}  // namespace

Result<std::string> git_fetch(const std::string& target_path) {
    return run_remote_op(target_path, {"fetch", "--prune"}, "Fetch error");
}

Result<std::string> git_pull(const std::string& target_path) {
    return run_remote_op(target_path, {"pull"}, "Pull error");
}

Result<std::string> git_push(const std::string& target_path) {
    return run_remote_op(target_path, {"push"}, "Push error");
}

}  // namespace ostrel::git
