#include "git/commit_detail.h"

#include "git/commit_text.h"
#include "git/fields.h"
#include "git/name_status.h"
#include "git/runner.h"
#include "git/text.h"

namespace ostrel::git {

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

Result<CommitDetail> parse_commit_show(std::string_view output) {
    const std::vector<std::string> fields = split_fields(output, '\0');
    if (fields.size() < 4)
        return exec_error("Invalid output");
    CommitDetail detail{fields[0], trim(fields[3]), fields[1], fields[2]};
    detail.files = read_name_status_z(fields, 4);
    return detail;
}

Result<CommitDetail> get_commit_detail(const std::string& target_path,
                                       const std::string& commit_hash) {
    if (commit_hash.starts_with('-'))
        return exec_error("Commit hash cannot start with '-'");
    // -z: names verbatim and NUL-ended, so blanks, quotes and " -> " inside them stay intact.
    // --root: a root commit lists its files whatever log.showRoot says; %aN as in the log.
    auto output = run_git(
        target_path, commit_text_command("show", {"-z", "--root", "--format=%H%x00%aN%x00%ad%x00%s",
                                                  "--date=format:%Y-%m-%d %H:%M:%S",
                                                  "--name-status", commit_hash, "--"}));
    if (!output)
        return output.error();
    return parse_commit_show(*output);
}

}  // namespace ostrel::git
