#include <string_view>
#include <vector>

#include "git/discard/discard.h"
#include "git/text.h"

namespace ostrel::git {
namespace {

bool is_separator(char c) {
    return c == '/' || c == '\\';
}

bool starts_with_drive(std::string_view path) {
    return path.size() >= 2 &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
           path[1] == ':';
}

// A drive with a root (C:\a), or a UNC, device or verbatim prefix (\\server, \\?\, \\.\).
bool is_absolute(std::string_view path) {
    if (starts_with_drive(path))
        return path.size() > 2 && is_separator(path[2]);
    return path.size() >= 2 && is_separator(path[0]) && is_separator(path[1]);
}

// The names between separators, empty ones and "." dropped.
std::vector<std::string_view> names(std::string_view path) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || is_separator(path[i])) {
            const std::string_view name = path.substr(start, i - start);
            if (!name.empty() && name != ".")
                out.push_back(name);
            start = i + 1;
        }
    }
    return out;
}

}  // namespace

std::optional<GitError> check_discard_path(const std::string& path) {
    if (trim(path).empty())
        return exec_error("File path cannot be empty");
    if (is_absolute(path))
        return exec_error("Absolute path is not allowed: " + path);
    // A leading root or drive prefix comes before every other component.
    if (is_separator(path.front()) || starts_with_drive(path))
        return exec_error("Invalid path component in: " + path);
    const std::vector<std::string_view> parts = names(path);
    for (std::string_view part : parts) {
        if (part == "..")
            return exec_error("Path traversal is not allowed: " + path);
    }
    // Discarding "." would restore or delete the whole worktree, and anything in a .git
    // folder is the repository itself, not a change of the working tree.
    if (parts.empty())
        return exec_error("Path names the worktree folder itself: " + path);
    for (std::string_view part : parts) {
        if (part == ".git")
            return exec_error("Path inside .git is not allowed: " + path);
    }
    return std::nullopt;
}

}  // namespace ostrel::git
