#include "git/commit_detail.h"
#include "git/runner.h"
#include "git/text.h"

namespace ostrel::git {
namespace {

constexpr std::string_view kArrow = " -> ";

bool is_ascii(char c) {
    return static_cast<unsigned char>(c) < 0x80;
}

// "old -> new" as git writes renames and copies; without an arrow the whole rest is the path.
FileChange split_moved(std::string_view rest, const char* status) {
    const std::size_t arrow = rest.find(kArrow);
    if (arrow == std::string_view::npos)
        return {path_from_git(rest), status};
    return {path_from_git(trim(rest.substr(arrow + kArrow.size()))), status,
            path_from_git(trim(rest.substr(0, arrow)))};
}

FileChange read_status_line(char x, char y, std::string_view rest) {
    const auto either = [&](char c) { return x == c || y == c; };
    if (x == '?' && y == '?')
        return {path_from_git(rest), "untracked"};
    if (either('R'))
        return split_moved(rest, "renamed");
    if (either('D'))
        return {path_from_git(rest), "deleted"};
    if (either('A'))
        return {path_from_git(rest), "added"};
    // Split like a rename, so that `path` names a file of the working tree.
    if (either('C'))
        return split_moved(rest, "copied");
    return {path_from_git(rest), "modified"};
}

}  // namespace

std::vector<FileChange> parse_working_tree_status(std::string_view output) {
    std::vector<FileChange> files;
    for (const std::string& raw : split_lines(output)) {
        const std::string line = trim_end(raw);
        // The two status characters and the blank are ASCII; anything else is not a status line.
        if (line.size() < 4 || !is_ascii(line[0]) || !is_ascii(line[1]) || !is_ascii(line[2]))
            continue;
        files.push_back(read_status_line(line[0], line[1], trim(std::string_view(line).substr(3))));
    }
    return files;
}

Result<CommitDetail> get_working_tree_diff(const std::string& target_path) {
    auto output = run_git_keep_start(
        target_path, {"-c", "core.quotepath=false", "status", "--porcelain", "-uall"});
    if (!output)
        return output.error();
    return CommitDetail{"WORKING_TREE", "Uncommitted Changes", "You", "Now",
                        parse_working_tree_status(*output)};
}

}  // namespace ostrel::git
