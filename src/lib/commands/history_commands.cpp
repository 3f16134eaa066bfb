/*
 * Registers the history commands: branch and tag lists, the commit log, commit details, the
 * working-tree diff and discarding files. Each reads its arguments, calls the git layer and turns
 * the result into a reply.
 */
#include "git/commit_detail.h"
#include "git/commit_log.h"
#include "git/discard/discard.h"
#include "git/refs.h"
#include "lib/command_table.h"
#include "lib/discard_target_reader.h"

namespace ostrel::lib {

void add_history_commands(CommandTable& table) {
    table["list_branches"] = [](const ArgReader& args, AppHandle&) {
        return std::optional(reply_from(git::list_branches(args.text("targetPath"))));
    };
    table["list_tags"] = [](const ArgReader& args, AppHandle&) {
        return std::optional(reply_from(git::list_tags(args.text("targetPath"))));
    };
    table["get_commit_log"] = [](const ArgReader& args, AppHandle&) {
        const std::string target_path = args.text("targetPath");
        // Both paging values must be whole numbers from 0 to 4294967295, or the call is rejected
        // before git runs.
        const std::uint32_t max_count = args.u32("maxCount");
        const std::uint32_t skip = args.u32("skip");
        return std::optional(reply_from(git::get_commit_log(target_path, max_count, skip)));
    };
    table["get_commit_detail"] = [](const ArgReader& args, AppHandle&) {
        const std::string target_path = args.text("targetPath");
        const std::string commit_hash = args.text("commitHash");
        return std::optional(reply_from(git::get_commit_detail(target_path, commit_hash)));
    };
    table["get_working_tree_diff"] = [](const ArgReader& args, AppHandle&) {
        return std::optional(reply_from(git::get_working_tree_diff(args.text("targetPath"))));
    };
    table["discard_working_tree_files"] = [](const ArgReader& args, AppHandle&) {
        const std::string target_path = args.text("targetPath");
        // read_discard_targets throws std::invalid_argument, and record reframes its reason as a
        // rejection for the key "targets".
        const auto targets = args.record("targets", read_discard_targets);
        // The discard result is not passed through reply_from; its JSON is always sent as a
        // success reply.
        return std::optional(
            Reply{true, to_json(git::discard_working_tree_files(target_path, targets))});
    };
}

}  // namespace ostrel::lib
