/*
 * Registers fetch, pull and push, each of which takes only the target path and answers with its
 * git result.
 */
#include "git/remote_ops.h"
#include "lib/command_table.h"

namespace ostrel::lib {

void add_remote_commands(CommandTable& table) {
    table["git_fetch"] = [](const ArgReader& args, AppHandle&) {
        return std::optional(reply_from(git::git_fetch(args.text("targetPath"))));
    };
    table["git_pull"] = [](const ArgReader& args, AppHandle&) {
        return std::optional(reply_from(git::git_pull(args.text("targetPath"))));
    };
    table["git_push"] = [](const ArgReader& args, AppHandle&) {
        return std::optional(reply_from(git::git_push(args.text("targetPath"))));
    };
}

}  // namespace ostrel::lib
