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

namespace {

// A tree, a blob or a tag of one has no commit to show: say which, else keep git's failure.
GitError refusal_of_non_commit(const std::string& target_path, const std::string& revision,
                               GitError failure) {
    auto type = run_git(target_path, {"cat-file", "-t", revision});
    if (!type || type->empty() || *type == "commit")
        return failure;
    const auto* exec = std::get_if<ExecError>(&failure);
    return exec_error(revision + " is a " + *type + ", not a commit",
                      exec ? exec->stderr_text : std::string());
}

}  // namespace

std::vector<std::string> commit_show_args(const std::string& commit_hash) {
    // -z: names verbatim and NUL-ended, so blanks, quotes and " -> " inside them stay intact.
    // A merge lists each parent's path, so a row renamed in it knows where it came from.
    // ^{commit}: a tag's name shows its commit, not the tag's own text before it.
    // --root: a root commit lists its files whatever log.showRoot says; %aN as in the log.
    return commit_text_command("show", {"-z", "--root", "--format=%H%x00%aN%x00%ad%x00%s",
                                        "--date=format:%Y-%m-%d %H:%M:%S", "--name-status", "--cc",
                                        "--combined-all-paths", commit_hash + "^{commit}", "--"});
}

Result<CommitDetail> get_commit_detail(const std::string& target_path,
                                       const std::string& commit_hash) {
    if (commit_hash.starts_with('-'))
        return exec_error("Commit hash cannot start with '-'");
    auto output = run_git(target_path, commit_show_args(commit_hash));
    if (!output)
        return refusal_of_non_commit(target_path, commit_hash, output.error());
    return parse_commit_show(*output);
}

}  // namespace ostrel::git
