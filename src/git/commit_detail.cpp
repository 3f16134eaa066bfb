#include "git/commit_detail.h"

#include "git/fields.h"
#include "git/runner.h"
#include "git/text.h"

namespace ostrel::git {
namespace {

// A name-status line: the status field, then one path, or two for a rename or copy.
std::optional<FileChange> read_name_status(const std::string& line) {
    const std::vector<std::string> fields = split_fields(line, '\t');
    const std::string status = trim(fields[0]);
    if (status.empty() || fields.size() < 2)
        return std::nullopt;
    switch (status.front()) {
        case 'A':
            return FileChange{trim_quotes(fields[1]), "added"};
        case 'D':
            return FileChange{trim_quotes(fields[1]), "deleted"};
        case 'R':
        case 'C': {
            FileChange change{trim_quotes(fields[1]), status.front() == 'R' ? "renamed" : "copied"};
            if (fields.size() >= 3) {
                change.old_path = std::move(change.path);
                change.path = trim_quotes(fields[2]);
            }
            return change;
        }
        default:
            return FileChange{trim_quotes(fields[1]), "modified"};
    }
}

}  // namespace

nlohmann::ordered_json to_json(const FileChange& file) {
    return {{"path", file.path},
            {"status", file.status},
            {"old_path", file.old_path ? nlohmann::ordered_json(*file.old_path) : nullptr}};
}

nlohmann::ordered_json to_json(const CommitDetail& detail) {
    auto files = nlohmann::ordered_json::array();
    for (const FileChange& file : detail.files)
        files.push_back(to_json(file));
    return {{"hash", detail.hash}, {"message", detail.message}, {"author", detail.author},
            {"date", detail.date}, {"files", std::move(files)}, {"diff", detail.diff}};
}

std::string trim_quotes(std::string_view text) {
    while (text.starts_with('"'))
        text.remove_prefix(1);
    while (text.ends_with('"'))
        text.remove_suffix(1);
    return std::string(text);
}

Result<CommitDetail> parse_commit_show(std::string_view output) {
    const std::vector<std::string> lines = split_lines(output);
    const std::vector<std::string> header = split_fields(lines.empty() ? "" : lines[0], '\0');
    if (header.size() < 4)
        return exec_error("Invalid output");
    CommitDetail detail{header[0], trim(header[3]), header[1], header[2]};
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string line = trim(lines[i]);
        if (line.empty())
            continue;
        if (auto change = read_name_status(line))
            detail.files.push_back(std::move(*change));
    }
    return detail;
}

Result<CommitDetail> get_commit_detail(const std::string& target_path,
                                       const std::string& commit_hash) {
    if (commit_hash.starts_with('-'))
        return exec_error("Commit hash cannot start with '-'");
    auto output = run_git(target_path,
                          {"-c", "core.quotepath=false", "show", "--format=%H%x00%an%x00%ad%x00%s",
                           "--date=format:%Y-%m-%d %H:%M:%S", "--name-status", commit_hash, "--"});
    if (!output)
        return output.error();
    return parse_commit_show(*output);
}

}  // namespace ostrel::git
