#include "git/commit_detail.h"

#include <optional>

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
            return FileChange{path_from_git(fields[1]), "added"};
        case 'D':
            return FileChange{path_from_git(fields[1]), "deleted"};
        case 'R':
        case 'C': {
            FileChange change{trim_quotes(fields[1]), status.front() == 'R' ? "renamed" : "copied"};
            if (fields.size() >= 3) {
                change.old_path = std::move(change.path);
                change.path = path_from_git(fields[2]);
            }
            return change;
        }
        default:
            return FileChange{path_from_git(fields[1]), "modified"};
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

namespace {

// Decodes git's C-style quoting; absent when the text is not one well-formed quoted name.
std::optional<std::string> unquote_c_style(std::string_view text) {
    if (text.size() < 2 || text.front() != '"' || text.back() != '"')
        return std::nullopt;
    text = text.substr(1, text.size() - 2);
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"')
            return std::nullopt;  // an unescaped quote inside: not git's quoting
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i == text.size())
            return std::nullopt;
        const char e = text[i];
        static constexpr std::string_view kFrom = "abtnvfr\\\"";
        static constexpr std::string_view kTo = "\a\b\t\n\v\f\r\\\"";
        if (const auto at = kFrom.find(e); at != std::string_view::npos) {
            out += kTo[at];
        } else if (e >= '0' && e <= '3' && i + 2 < text.size() && text[i + 1] >= '0' &&
                   text[i + 1] <= '7' && text[i + 2] >= '0' && text[i + 2] <= '7') {
            out +=
                static_cast<char>((e - '0') * 64 + (text[i + 1] - '0') * 8 + (text[i + 2] - '0'));
            i += 2;
        } else {
            return std::nullopt;
        }
    }
    return decode_lossy(out);  // octal escapes may spell bytes that are not UTF-8
}

}  // namespace

std::string path_from_git(std::string_view text) {
    if (auto unquoted = unquote_c_style(text))
        return std::move(*unquoted);
    return trim_quotes(text);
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
