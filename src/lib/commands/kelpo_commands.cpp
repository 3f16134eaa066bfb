/*
 * Registers the two Kelpo commands. One checks whether the tool is installed, and one opens a
 * worktree in it by repository, optional branch and path.
 */
#include "lib/command_table.h"
#include "lib/kelpo.h"

namespace ostrel::lib {

void add_kelpo_commands(CommandTable& table) {
    table["check_kelpo_installed"] = [](const ArgReader&, AppHandle&) {
        // The check's result goes straight into a success reply, with no error case.
        return std::optional(Reply{true, check_kelpo_installed()});
    };
    table["open_in_kelpo"] = [](const ArgReader& args, AppHandle&) {
        const std::string repo_name = args.text("repoName");
        const std::optional<std::string> branch_name = args.optional_text("branchName");
        const std::string worktree_path = args.text("worktreePath");
        return std::optional(reply_from(open_in_kelpo(repo_name, branch_name, worktree_path)));
    };
}

}  // namespace ostrel::lib
