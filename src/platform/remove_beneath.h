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
};

// Removes `relative` ('/'-separated; empty and "." components skipped) inside the folder
// `root`: a folder with everything in it, a file, or a symbolic link itself. Every step is
// taken from an open folder without following symbolic links, so a link among the parent
// components fails the removal instead of leading out of `root`, and a link inside a removed
// folder is removed, never entered. A folder that holds an entry named `protected_name` at any
// depth is kept whole. Only a path that does not exist counts as Missing; every other error of
// the file system is Failed with the system's text.
Removal remove_beneath(const std::string& root, const std::string& relative,
                       std::string_view protected_name);

}  // namespace ostrel::platform
