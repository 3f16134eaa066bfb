/*
 * Registers the repository listing, the environment checks, the app version and relaunch. The last
 * two are served through the app handle rather than the git layer.
 */
#include "git/repositories.h"
#include "lib/command_table.h"

namespace ostrel::lib {

void add_repository_commands(CommandTable& table) {
    table["list_repositories"] = [](const ArgReader&, AppHandle&) {
        return std::optional(reply_from(git::list_repositories()));
    };
    table["get_ghq_root"] = [](const ArgReader&, AppHandle&) {
        return std::optional(reply_from(git::get_ghq_root()));
    };
    table["check_requirements"] = [](const ArgReader&, AppHandle&) {
        return std::optional(reply_from(git::check_requirements()));
    };
    table["get_app_version"] = [](const ArgReader&, AppHandle& app) {
        // The version text is sent as the success value itself.
        return std::optional(Reply{true, app.package_version()});
    };
    // The declared return type makes this lambda match CommandFn, even though restart never
    // returns and the return statement below is never reached.
    table["relaunch_app"] = [](const ArgReader&, AppHandle& app) -> std::optional<Reply> {
        app.restart();  // the process is replaced: the call never settles
        return std::nullopt;
    };
}

}  // namespace ostrel::lib
