#include "git/commit_detail.h"
#include "git/fields.h"
#include "git/runner.h"

namespace ostrel::git {
namespace {

bool is_ascii(char c) {
    return static_cast<unsigned char>(c) < 0x80;
}

// A rename or copy is followed by a field of its own holding the source path.
bool has_source_field(char x, char y) {
    return x == 'R' || x == 'C' || y == 'R' || y == 'C';
}

FileChange read_status_entry(char x, char y, std::string path, std::optional<std::string> source) {
    const auto either = [&](char c) { return x == c || y == c; };
    if (x == '?' && y == '?')
        return {std::move(path), "untracked"};
    if (either('R'))
        return {std::move(path), "renamed", std::move(source)};
    if (either('D'))
        return {std::move(path), "deleted"};
    if (either('A'))
        return {std::move(path), "added"};
    if (either('C'))
        return {std::move(path), "copied", std::move(source)};
    return {std::move(path), "modified"};
}

}  // namespace

std::vector<FileChange> parse_working_tree_status(std::string_view output) {
    std::vector<FileChange> files;
    const std::vector<std::string> fields = split_fields(output, '\0');
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string& entry = fields[i];
        // The two status characters and the blank are ASCII; anything else is not an entry.
        if (entry.size() < 4 || !is_ascii(entry[0]) || !is_ascii(entry[1]) || !is_ascii(entry[2]))
            continue;
        std::optional<std::string> source;
        if (has_source_field(entry[0], entry[1]) && i + 1 < fields.size() && !fields[i + 1].empty())
            source = fields[++i];
        files.push_back(read_status_entry(entry[0], entry[1], entry.substr(3), std::move(source)));
    }
    return files;
}

Result<CommitDetail> get_working_tree_diff(const std::string& target_path) {
    // -z: names verbatim and NUL-ended, so blanks, quotes and " -> " inside them stay intact.
    auto output = run_git_keep_start(target_path, {"status", "--porcelain", "-z", "-uall"});
    if (!output)
        return output.error();
    return CommitDetail{"WORKING_TREE", "Uncommitted Changes", "You", "Now",
                        parse_working_tree_status(*output)};
}

}  // namespace ostrel::git
