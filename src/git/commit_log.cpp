#include "git/commit_log.h"

#include "git/commit_text.h"
#include "git/fields.h"
#include "git/runner.h"
#include "git/text.h"

namespace ostrel::git {

nlohmann::ordered_json to_json(const CommitInfo& commit) {
    return {{"hash", commit.hash},       {"parent_hashes", commit.parent_hashes},
            {"message", commit.message}, {"author", commit.author},
            {"date", commit.date},       {"refs", commit.refs}};
}

std::vector<std::string> commit_log_args(std::uint32_t max_count, std::uint32_t skip) {
    // %aN: the author as git log shows it, after the repository's mailmap.
    return commit_text_command("log", {"--format=%H%x00%P%x00%s%x00%aN%x00%ad%x00%D", "-n",
                                       std::to_string(max_count), "--skip", std::to_string(skip),
                                       "--date=format:%Y-%m-%d %H:%M:%S", "--all", "--topo-order"});
}

std::vector<CommitInfo> parse_commit_log(std::string_view output) {
    std::vector<CommitInfo> commits;
    for (const std::string& line : split_lines(output)) {
        if (line.empty())
            continue;
        std::vector<std::string> fields = split_fields(line, '\0');
        if (fields.size() < 6)
            continue;
        std::vector<std::string> refs;
        for (const std::string& part : split_fields(fields[5], ',')) {
            if (std::string ref = trim(part); !ref.empty())
                refs.push_back(std::move(ref));
        }
        commits.push_back(CommitInfo{std::move(fields[0]), split_at_white_space(fields[1]),
                                     std::move(fields[2]), std::move(fields[3]),
                                     std::move(fields[4]), std::move(refs)});
    }
    return commits;
}

Result<std::vector<CommitInfo>> get_commit_log(const std::string& target_path,
                                               std::uint32_t max_count, std::uint32_t skip) {
    auto output = run_git(target_path, commit_log_args(max_count, skip));
    if (!output)
        return output.error();
    return parse_commit_log(*output);
}

}  // namespace ostrel::git
