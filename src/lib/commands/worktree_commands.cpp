/*
 * Registers the worktree and repository-configuration commands in the command table. Each entry
 * reads its named arguments, calls the matching git operation and wraps the result as a reply,
 * ignoring the application handle.
 */
#include "git/repo_config.h"
#include "git/worktree_create.h"
#include "git/worktree_remove.h"
#include "git/worktrees.h"
#include "lib/command_table.h"
#include "lib/commands/repo_config_arg.h"

namespace ostrel::lib {

void add_worktree_commands(CommandTable& table) {
    table["list_worktrees"] = [](const ArgReader& args, AppHandle&) {
        return std::optional(reply_from(git::list_worktrees(args.text("repoPath"))));
    };
    table["create_worktree"] = [](const ArgReader& args, AppHandle&) {
        const std::string repo = args.text("repoPath");
        const std::string branch = args.text("branch");
        const bool new_branch = args.boolean("newBranch");
        // baseBranch may be left out, and create_worktree receives that absent value unchanged.
        const auto base = args.optional_text("baseBranch");
        return std::optional(reply_from(git::create_worktree(repo, branch, new_branch, base)));
    };
    table["remove_worktree"] = [](const ArgReader& args, AppHandle&) {
        const std::string repo = args.text("repoPath");
        const std::string worktree = args.text("worktreePath");
        const bool force = args.boolean("force");
        return std::optional(reply_from(git::remove_worktree(repo, worktree, force)));
    };
    table["get_repo_config"] = [](const ArgReader& args, AppHandle&) {
        // read_repo_config returns a plain value rather than a Result, so this reply is always a
        // success carrying its JSON form.
        return std::optional(Reply{true, to_json(git::read_repo_config(args.text("repoPath")))});
    };
    table["set_repo_config"] = [](const ArgReader& args, AppHandle&) {
        const std::string repo = args.text("repoPath");
        // The whole config record is read through read_repo_config_arg before set_repo_config
        // runs, so a bad field stops the call before anything is written.
        const auto config = args.record("config", read_repo_config_arg);
        return std::optional(reply_from(git::set_repo_config(repo, config)));
    };
}

}  // namespace ostrel::lib
