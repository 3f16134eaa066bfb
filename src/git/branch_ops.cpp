#include "git/branch_ops.h"

#include "git/branch_name.h"
#include "git/runner.h"
#include "git/text.h"
#include "git/unit_result.h"
#include "git/unmerged_branch.h"

namespace ostrel::git {
namespace {

// The outcome of `git switch` to the local branch `local_name`. git that failed with HEAD on
// that branch has switched and then failed at what comes after, its post-checkout hook: a
// success with git's text as the warning.
Result<Warned<Unit>> switched(const std::string& target_path, const std::string& local_name,
                              const Result<std::string>& run) {
    if (run)
        return Warned<Unit>{Unit{}};
    const auto head = run_git(target_path, {"symbolic-ref", "-q", "HEAD"});
    if (!head || *head != "refs/heads/" + local_name)
        return run.error();
    std::string warning = "The post-checkout hook failed after the switch";
    if (const auto* failure = std::get_if<ExecError>(&run.error());
        failure && !failure->stderr_text.empty())
        warning += ":\n" + failure->stderr_text;
    return Warned<Unit>{Unit{}, std::move(warning)};
}

}  // namespace

bool ref_exists(const std::string& target_path, const std::string& ref) {
    return run_git(target_path, {"rev-parse", "--verify", ref}).ok();
}

Result<Unit> create_branch(const std::string& target_path, const std::string& branch_name,
                           const std::optional<std::string>& start_point) {
    if (auto valid = validate_branch_name(branch_name); !valid)
        return valid.error();
    std::vector<std::string> args{"branch", "--", branch_name};
    if (start_point) {
        std::string start = trim(*start_point);
        if (!start.empty() && start.front() == '-')
            return exec_error("派生元の指定に無効な文字が含まれています");
        if (!start.empty())
            args.push_back(std::move(start));
    }
    return as_unit(run_git(target_path, args));
}

Result<Unit> delete_branch(const std::string& target_path, const std::string& branch_name,
                           bool force) {
    if (auto valid = validate_branch_name(branch_name); !valid)
        return valid.error();
    auto deleted = run_git(target_path, {"branch", force ? "-D" : "-d", "--", branch_name});
    if (deleted)
        return Unit{};
    // git's own words stay for the user to read; the reason is told in ours.
    const auto* refusal = std::get_if<ExecError>(&deleted.error());
    if (refusal && !force && holds_unmerged_commits(target_path, branch_name))
        return exec_error(std::string(kBranchNotFullyMerged), refusal->stderr_text);
    return deleted.error();
}

Result<Warned<Unit>> switch_branch(const std::string& target_path, const std::string& branch_name) {
    if (auto valid = validate_branch_name(branch_name); !valid)
        return valid.error();
    auto first =
        switched(target_path, branch_name, run_git(target_path, {"switch", "--", branch_name}));
    if (first)
        return first;

    // Fall back only for a remote-tracking name: a local branch such as team/x that failed to
    // switch must report that failure, never land on some other branch x.
    const auto slash = branch_name.find('/');
    if (slash == std::string::npos || slash + 1 == branch_name.size())
        return first.error();
    if (ref_exists(target_path, "refs/heads/" + branch_name) ||
        !ref_exists(target_path, "refs/remotes/" + branch_name))
        return first.error();

    const std::string local_name = branch_name.substr(slash + 1);
    if (ref_exists(target_path, "refs/heads/" + local_name))
        return switched(target_path, local_name,
                        run_git(target_path, {"switch", "--", local_name}));
    return switched(target_path, local_name,
                    run_git(target_path, {"switch", "--track", branch_name}));
}

}  // namespace ostrel::git
