#include "git/worktree_create.h"

#include <filesystem>

#include "git/branch_name.h"
#include "git/branch_ops.h"
#include "git/path_compare.h"
#include "git/repo_config.h"
#include "git/repository_child.h"
#include "git/runner.h"
#include "git/text.h"

namespace ostrel::git {
namespace {

std::string replace_all(std::string text, std::string_view from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The shell's convention for a child that did not exit on its own.
constexpr std::int32_t kSignalCodeBase = 128;

}  // namespace

nlohmann::ordered_json to_json(const HookResult& result) {
    return {{"code", result.code}, {"stdout", result.stdout_text}, {"stderr", result.stderr_text}};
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
    // Git makes the new branch before it looks at the folder, and leaves it when the folder
    // is refused; only a branch this call made is taken back, and git keeps one checked out.
    const std::string branch_ref = "refs/heads/" + branch;
    const bool branch_was_new = new_branch && !ref_exists(repo_path, branch_ref);
    if (auto added = run_git(repo_path, args); !added) {
        if (branch_was_new && ref_exists(repo_path, branch_ref))
            (void)delete_branch(repo_path, branch, true);
        return added.error();
    }

    if (!config.post_create_hook)
        return HookResult{};
    return run_post_create_hook(*config.post_create_hook, repo_path, path);
}

}  // namespace ostrel::git
