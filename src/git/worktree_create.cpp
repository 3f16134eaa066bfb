#include "git/worktree_create.h"

#include <filesystem>

#include "git/branch_name.h"
#include "git/branch_ops.h"
#include "git/fields.h"
#include "git/path_compare.h"
#include "git/repo_config.h"
#include "git/repository_child.h"
#include "git/runner.h"
#include "git/text.h"

namespace ostrel::git {
namespace {

// The shell's convention for a child that did not exit on its own.
constexpr std::int32_t kSignalCodeBase = 128;

// Whether git registered `path` as a worktree and finished setting it up: git marks a worktree
// it is still making as locked and drops the mark once the checkout is done.
bool worktree_is_in_place(const std::string& repo_path, const std::string& path) {
    auto listing = run_git_bytes(repo_path, {"worktree", "list", "--porcelain", "-z"});
    if (!listing)
        return false;
    bool here = false;
    for (const std::string& field : split_fields(*listing, '\0')) {
        if (field.starts_with("worktree "))
            here = same_path(field.substr(9), path);
        else if (here && (field.starts_with("locked") || field.starts_with("prunable")))
            return false;
        else if (here && field.empty())
            return true;
    }
    return here;
}

HookResult created_with_git_failure(const std::string& path, const ExecError& failure,
                                    bool hook_configured) {
    std::string warning = "The worktree was created at " + path +
                          ", but git then reported a failure (its post-checkout hook failed)";
    if (hook_configured)
        warning += "; the post-create hook was not run";
    if (!failure.stderr_text.empty())
        warning += ":\n" + failure.stderr_text;
    HookResult created;
    created.warning = std::move(warning);
    return created;
}

}  // namespace

nlohmann::ordered_json to_json(const HookResult& result) {
    nlohmann::ordered_json json = {
        {"code", result.code}, {"stdout", result.stdout_text}, {"stderr", result.stderr_text}};
    if (result.warning)
        json["warning"] = *result.warning;
    return json;
}

std::string expand_worktree_template(const std::string& path_template, const std::string& ghq_root,
                                     const std::string& repo_name, const std::string& branch) {
    std::string path = replace_all(path_template, "{ghq_root}", ghq_root);
    path = replace_all(std::move(path), "{repo}", repo_name);
    return replace_all(std::move(path), "{branch}", branch);
}

std::string resolve_worktree_path(const std::string& repo_path, const std::string& expanded) {
    const std::filesystem::path path(expanded);
    if (path.is_absolute())
        return expanded;
    // Absolute, so that it means the same to `git -C <repo>` and to the hook's working folder.
    const auto joined = std::filesystem::path(repo_path) / path;
    std::error_code no_current_folder;
    const auto absolute = std::filesystem::absolute(joined, no_current_folder);
    return (no_current_folder ? joined : absolute).string();
}

Result<HookResult> run_post_create_hook(const std::string& hook, const std::string& repo_path,
                                        const std::string& worktree_path) {
    platform::SpawnOptions options;
    options.working_dir = worktree_path;
    options.extra_env = {{"OSTREL_ROOT_PATH", repo_path}, {"OSTREL_WORKTREE_PATH", worktree_path}};
    platform::CapturedRun run = run_repository_child("/bin/sh", {"-c", hook}, options);
    if (run.start_failure)
        return exec_error("Hook exec error", *run.start_failure);

    const std::int32_t code = run.exit_code ? *run.exit_code : kSignalCodeBase + run.term_signal;
    std::string out = decode_lossy(run.stdout_bytes);
    std::string err = decode_lossy(run.stderr_bytes);
    if (code != 0)
        return GitError{HookScriptFailed{code, std::move(out), std::move(err)}};
    return HookResult{0, std::move(out), std::move(err)};
}

Result<HookResult> create_worktree(const std::string& repo_path, const std::string& branch,
                                   bool new_branch, const std::optional<std::string>& base_branch) {
    if (auto valid = validate_branch_name(branch); !valid)
        return valid.error();
    if (auto checked = validate_repo_path(repo_path); !checked)
        return checked.error();
    if (base_branch) {
        if (auto valid = validate_branch_name(*base_branch); !valid)
            return valid.error();
    }

    const WorktreeRepoConfig config = read_repo_config(repo_path);
    auto ghq_root = run_program("ghq", {"root"});
    if (!ghq_root)
        return ghq_root.error();
    const std::string path = resolve_worktree_path(
        repo_path,
        expand_worktree_template(config.worktree_template.value_or(kDefaultWorktreeTemplate),
                                 *ghq_root, final_component(repo_path), branch));

    std::vector<std::string> args{"worktree", "add"};
    if (new_branch) {
        args.insert(args.end(), {"-b", branch, "--", path});
        if (base_branch)
            args.push_back(*base_branch);
    } else {
        args.insert(args.end(), {"--", path, branch});
    }
    // Git makes the branch (a new one, or a local one tracking a remote branch of that name)
    // before it looks at the folder, and leaves it, with its tracking settings, when the folder
    // is refused; only a branch this call made is taken back, and git keeps one checked out.
    const std::string branch_ref = "refs/heads/" + branch;
    const bool branch_was_absent = !ref_exists(repo_path, branch_ref);
    const bool was_in_place = worktree_is_in_place(repo_path, path);
    if (auto added = run_git(repo_path, args); !added) {
        const auto* failure = std::get_if<ExecError>(&added.error());
        if (failure && !was_in_place && worktree_is_in_place(repo_path, path))
            return created_with_git_failure(path, *failure, config.post_create_hook.has_value());
        if (branch_was_absent && ref_exists(repo_path, branch_ref))
            (void)delete_branch(repo_path, branch, true);
        return added.error();
    }

    if (!config.post_create_hook)
        return HookResult{};
    return run_post_create_hook(*config.post_create_hook, repo_path, path);
}

}  // namespace ostrel::git
