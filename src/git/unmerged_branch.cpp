#include "git/unmerged_branch.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "git/branch_ops.h"
#include "git/fields.h"
#include "git/runner.h"

namespace ostrel::git {
namespace {

// git refuses to delete a branch checked out somewhere before it looks at what is merged.
bool checked_out_anywhere(const std::string& target_path, const std::string& ref) {
    auto listing = run_git_bytes(target_path, {"worktree", "list", "--porcelain", "-z"});
    if (!listing)
        return false;
    const std::vector<std::string> fields = split_fields(*listing, '\0');
    return std::find(fields.begin(), fields.end(), "branch " + ref) != fields.end();
}

// What git compares the branch with: its upstream when that resolves, else HEAD; none on an
// unborn HEAD, against which nothing counts as merged.
std::optional<std::string> merge_target(const std::string& target_path,
                                        const std::string& branch_name) {
    for (std::string candidate : {branch_name + "@{upstream}", std::string("HEAD")}) {
        if (ref_exists(target_path, candidate))
            return candidate;
    }
    return std::nullopt;
}

}  // namespace

bool holds_unmerged_commits(const std::string& target_path, const std::string& branch_name) {
    const std::string ref = "refs/heads/" + branch_name;
    if (!ref_exists(target_path, ref) || checked_out_anywhere(target_path, ref))
        return false;
    std::vector<std::string> args{"rev-list", "--max-count=1", ref};
    if (auto target = merge_target(target_path, branch_name))
        args.push_back("^" + *target);
    args.push_back("--");
    auto missing = run_git(target_path, args);
    return missing && !missing->empty();
}

}  // namespace ostrel::git
