/*
 * Starts desktop programs for a path without waiting for them: the editor, a terminal, the file
 * manager, and the editor's two-sided diff. Only a failure to start is reported.
 */
#include "lib/launchers.h"

#include <filesystem>

#include "platform/spawn.h"

namespace ostrel::lib {

std::string as_path_argument(const std::string& path) {
    // Example: "-x.txt" becomes "./-x.txt", while "" and "a/-b" come back unchanged.
    return !path.empty() && path.front() == '-' ? "./" + path : path;
}

git::Result<git::Unit> open_in_editor(const std::string& path) {
    if (auto failure = platform::spawn_detached("code", {as_path_argument(path)}))
        return git::exec_error("Failed to open VSCode", *failure);
    return git::Unit{};
}

git::Result<git::Unit> open_in_terminal(const std::string& path) {
    // Each opens in its working folder, so the path never becomes an argument.
    std::string last_failure;
    // The terminals are tried in order, and when none starts, the error reported is xterm's, the
    // last one tried.
    for (const char* terminal : {"x-terminal-emulator", "gnome-terminal", "xterm"}) {
        auto failure = platform::spawn_detached(terminal, {}, {{}, path});
        if (!failure)
            return git::Unit{};
        last_failure = *failure;
    }
    return git::exec_error("Failed to open Terminal", last_failure);
}

git::Result<git::Unit> open_in_file_manager(const std::string& path, AppHandle& app) {
    std::error_code ec;
    // An error while checking sets ec instead of throwing, and the path then counts as not a
    // folder, so it goes to reveal_item.
    const bool folder = std::filesystem::is_directory(path, ec);
    if (auto failure = folder ? app.open_folder(path) : app.reveal_item(path))
        return git::exec_error("Failed to open file manager", *failure);
    return git::Unit{};
}

std::optional<std::string> start_editor_diff(const std::string& old_side,
                                             const std::string& new_side) {
    return platform::spawn_detached(
        "code", {"--diff", as_path_argument(old_side), as_path_argument(new_side)});
}

}  // namespace ostrel::lib
