#include "git/commit_log.h"

#include <algorithm>
#include <limits>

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

namespace {

// git reads --skip as a signed int: a larger count would wrap to the first page, while as many
// as it can read already skip past any history there is.
constexpr std::uint32_t kLargestSkip = std::numeric_limits<std::int32_t>::max();

// git joins the decorations with ", ", and a ref name holds no blank, though it may hold ','.
std::vector<std::string> read_decorations(std::string_view decorations) {
    std::vector<std::string> refs;
    for (std::size_t start = 0; start < decorations.size();) {
        std::size_t end = decorations.find(", ", start);
        if (end == std::string_view::npos)
            end = decorations.size();
        if (std::string ref = trim(decorations.substr(start, end - start)); !ref.empty())
            refs.push_back(std::move(ref));
        start = end + 2;
    }
    return refs;
}

}  // namespace

std::vector<std::string> commit_log_args(std::uint32_t max_count, std::uint32_t skip) {
    // %aN: the author as git log shows it, after the repository's mailmap.
    return commit_text_command(
        "log", {"--format=%H%x00%P%x00%s%x00%aN%x00%ad%x00%D", "-n", std::to_string(max_count),
                "--skip", std::to_string(std::min(skip, kLargestSkip)),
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
        commits.push_back(CommitInfo{std::move(fields[0]), split_at_white_space(fields[1]),
                                     std::move(fields[2]), std::move(fields[3]),
                                     std::move(fields[4]), read_decorations(fields[5])});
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
