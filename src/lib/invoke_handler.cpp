/*
 * Builds the one command table from every command group and dispatches page calls through it,
 * turning an argument rejection into a failed reply.
 */
#include "lib/invoke_handler.h"

namespace ostrel::lib {

Reply error_reply(const git::GitError& error) {
    // git_error_to_json keeps keys in byte order; ordered_json keeps that order when copied.
    return Reply{false, nlohmann::ordered_json(git::git_error_to_json(error))};
}

const CommandTable& command_table() {
    // Built on the first call and shared by every later one, and C++ runs this static's
    // initialization once even with concurrent callers.
    static const CommandTable table = [] {
        CommandTable t;
        add_repository_commands(t);
        add_branch_commands(t);
        add_remote_commands(t);
        add_launcher_commands(t);
        add_worktree_commands(t);
        add_history_commands(t);
        add_kelpo_commands(t);
        return t;
    }();
    return table;
}

bool invoke_handler(InvokeCall call, AppHandle& app) {
    return dispatch(command_table(), std::move(call), app);
}

bool dispatch(const CommandTable& table, InvokeCall call, AppHandle& app) {
    auto it = table.find(call.command);
    if (it == table.end())
        return false;

    std::optional<Reply> reply;
    try {
        // Only ArgRejection is caught here. A handler returning nullopt sends no reply, yet the
        // call still counts as handled.
        reply = it->second(ArgReader(call.command, call.payload), app);
    } catch (const ArgRejection& rejection) {
        reply = Reply{false, rejection.what()};
    }
    if (reply && call.respond)
        call.respond(std::move(*reply));
    return true;
}

}  // namespace ostrel::lib
