#pragma once

#include <optional>
#include <string>

#include "git/result.h"
#include "lib/app_handle.h"

namespace ostrel::lib {

// A path handed to a program as an argument: one that begins with '-' gets "./" in front, so
// that the program takes it as the same path and never as an option.
std::string as_path_argument(const std::string& path);

// Each starts its program and returns without waiting for it; only a failure to start (or
// the opener's error) is reported, as an ExecError.

// `code <path>`, started directly (no shell in between).
git::Result<git::Unit> open_in_editor(const std::string& path);

// The first of x-terminal-emulator, gnome-terminal, xterm that starts in the folder `path`.
git::Result<git::Unit> open_in_terminal(const std::string& path);

// A folder opens in the file manager; anything else is shown selected in its folder.
git::Result<git::Unit> open_in_file_manager(const std::string& path, AppHandle& app);

// `code --diff <old> <new>`; absent once started, else the start error's text.
std::optional<std::string> start_editor_diff(const std::string& old_side,
                                             const std::string& new_side);

}  // namespace ostrel::lib
