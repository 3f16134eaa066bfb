#pragma once

#include <string>
#include <string_view>

namespace ostrel::platform {

// What removing one path inside a folder came to.
struct Removal {
    enum class Outcome {
        Removed,
        Missing,  // nothing was there
        Kept,     // a folder holding the protected entry name was left alone
        Failed,   // `error` says why
    };
    Outcome outcome = Outcome::Failed;
    std::string error;
    int error_number = 0;  // the system's, when Failed by one
};

// Removes `relative` ('/'-separated; empty and "." components skipped) inside the folder
// `root`: a folder with everything in it, a file, or a symbolic link itself. Every step is
// taken from an open folder without following symbolic links, so a link among the parent
// components fails the removal instead of leading out of `root`, and a link inside a removed
// folder is removed, never entered. A folder that holds an entry named `protected_name` at any
// depth is kept whole (an empty `protected_name` protects nothing). Only a path that does not exist
// counts as Missing; every other error of the file system is Failed with the system's text.
Removal remove_beneath(const std::string& root, const std::string& relative,
                       std::string_view protected_name);

// Moves `relative` inside `root` by one rename to the path `to` (on the same file system), as
// remove_beneath reaches it: no link on the way is followed, a link is moved itself, and a
// folder holding `protected_name` is Kept. Removed means moved; nothing is copied, so a move
// that fails changed nothing.
Removal move_beneath(const std::string& root, const std::string& relative,
                     std::string_view protected_name, const std::string& to);

}  // namespace ostrel::platform
