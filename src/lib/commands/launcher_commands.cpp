/*
 * Registers the commands that open paths in outside programs, and the command that shows one
 * file's change from a commit in the editor.
 */
#include "lib/command_table.h"
#include "lib/diff_in_editor.h"
#include "lib/launchers.h"

namespace ostrel::lib {

void add_launcher_commands(CommandTable& table) {
    table["open_in_editor"] = [](const ArgReader& args, AppHandle&) {
        return std::optional(reply_from(open_in_editor(args.text("path"))));
    };
    table["open_in_terminal"] = [](const ArgReader& args, AppHandle&) {
        return std::optional(reply_from(open_in_terminal(args.text("path"))));
    };
    // This is the only launcher that uses the app handle, since the handle provides the opener.
    table["open_in_file_manager"] = [](const ArgReader& args, AppHandle& app) {
        return std::optional(reply_from(open_in_file_manager(args.text("path"), app)));
    };
    table["open_file_diff_in_editor"] = [](const ArgReader& args, AppHandle&) {
        git::DiffRequest request;
        request.repo_path = args.text("repoPath");
        request.commit_hash = args.text("commitHash");
        request.file_path = args.text("filePath");
        // oldPath may be missing or null. Every other field of the request is required text.
        request.old_path = args.optional_text("oldPath");
        request.status = args.text("status");
        return std::optional(reply_from(open_file_diff_in_editor(request)));
    };
}

}  // namespace ostrel::lib
