/*
 * Registers the branch commands. Each one reads its keys in order, so the first bad key is the one
 * reported, then passes the values to the git branch operations and turns their result into a
 * reply.
 */
#include "git/branch_ops.h"
#include "lib/command_table.h"

namespace ostrel::lib {

void add_branch_commands(CommandTable& table) {
    table["create_branch"] = [](const ArgReader& args, AppHandle&) {
        const std::string target = args.text("targetPath");
        const std::string name = args.text("branchName");
        // startPoint may be missing or null; both reach create_branch as absent.
        const auto start = args.optional_text("startPoint");
        return std::optional(reply_from(git::create_branch(target, name, start)));
    };
    table["delete_branch"] = [](const ArgReader& args, AppHandle&) {
        const std::string target = args.text("targetPath");
        const std::string name = args.text("branchName");
        const bool force = args.boolean("force");
        return std::optional(reply_from(git::delete_branch(target, name, force)));
    };
    table["switch_branch"] = [](const ArgReader& args, AppHandle&) {
        const std::string target = args.text("targetPath");
        const std::string name = args.text("branchName");
        return std::optional(reply_from(git::switch_branch(target, name)));
    };
}

}  // namespace ostrel::lib
