/*
 * Reads git's branch and tag listings into BranchInfo and TagInfo values and renders them as JSON.
 * list_branches asks git for one line per ref with NUL-separated fields. parse_branch_listing then
 * sorts each line by its ref prefix: local branches take the HEAD marker, upstream and
 * ahead/behind counts from the later fields, and remote-tracking ones get only a name. Refs under
 * neither prefix are dropped.
 */
#include "git/refs.h"

#include "git/fields.h"
#include "git/runner.h"
#include "git/text.h"

namespace ostrel::git {
namespace {

constexpr std::string_view kLocalPrefix = "refs/heads/";
constexpr std::string_view kRemotePrefix = "refs/remotes/";

// "ahead 2, behind 1", "behind 3", "gone" or nothing.
void read_tracking(std::string_view track, BranchInfo& branch) {
    for (const std::string& raw : split_fields(track, ',')) {
        const std::string part = trim(raw);
        // Each part is matched against both words, so "ahead 2" sets ahead to 2; a count
        // read_count cannot read leaves the field as it was, 0 by default.
        for (auto [word, field] : {std::pair{std::string_view("ahead "), &branch.ahead},
                                   std::pair{std::string_view("behind "), &branch.behind}}) {
            if (part.starts_with(word)) {
                if (auto count = read_count(trim(std::string_view(part).substr(word.size()))))
                    *field = *count;
            }
        }
    }
}

}  // namespace

nlohmann::ordered_json to_json(const BranchInfo& branch) {
    return {{"name", branch.name},
            {"is_local", branch.is_local},
            {"is_current", branch.is_current},
            {"upstream", branch.upstream ? nlohmann::ordered_json(*branch.upstream) : nullptr},
            {"ahead", branch.ahead},
            {"behind", branch.behind}};
}

nlohmann::ordered_json to_json(const TagInfo& tag) {
    return {{"name", tag.name}};
}

std::vector<BranchInfo> parse_branch_listing(std::string_view output) {
    std::vector<BranchInfo> branches;
    for (const std::string& raw : split_lines(output)) {
        const std::string line = trim(raw);
        if (line.empty())
            continue;
        // Splitting on '\0' matches the %00 separators of the format, so
        // "refs/heads/main\0*\0origin/main\0ahead 1" gives four fields; later fields are read only
        // when the size shows they exist.
        const std::vector<std::string> fields = split_fields(line, '\0');
        const std::string_view ref = fields[0];
        if (ref.starts_with(kLocalPrefix)) {
            // Brace order sets name and is_local; the other members keep their defaults until
            // filled below.
            BranchInfo branch{std::string(ref.substr(kLocalPrefix.size())), true};
            // %(HEAD) is "*" for the checked-out branch, so only that branch becomes current.
            branch.is_current = fields.size() > 1 && fields[1] == "*";
            if (fields.size() > 2 && !fields[2].empty())
                branch.upstream = fields[2];
            if (fields.size() > 3)
                read_tracking(fields[3], branch);
            branches.push_back(std::move(branch));
        } else if (ref.starts_with(kRemotePrefix)) {
            const std::string_view name = ref.substr(kRemotePrefix.size());
            if (name.ends_with("/HEAD"))
                continue;  // the remote's symbolic HEAD, not a branch of its own
            branches.push_back(BranchInfo{std::string(name), false});
        }
    }
    return branches;
}

Result<std::vector<BranchInfo>> list_branches(const std::string& target_path) {
    // --no-column here and for tags: one name a line whatever column.ui says.
    auto output = run_git(target_path, {"branch", "-a", "--no-column",
                                        "--format=%(refname)%00%(HEAD)%00%(upstream:short)%00%("
                                        "upstream:track,nobracket)"});
    if (!output)
        return output.error();
    return parse_branch_listing(*output);
}

Result<std::vector<TagInfo>> list_tags(const std::string& target_path) {
    // With --no-column each tag comes one name per line; blank lines are skipped below.
    auto output = run_git(target_path, {"tag", "--no-column"});
    if (!output)
        return output.error();
    std::vector<TagInfo> tags;
    for (std::string& line : split_lines(*output)) {
        if (!line.empty())
            tags.push_back({std::move(line)});
    }
    return tags;
}

}  // namespace ostrel::git
