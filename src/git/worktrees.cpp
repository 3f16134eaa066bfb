/*
 * Lists a repository's linked worktrees with their state. The NUL-separated porcelain listing is
 * parsed into a path and branch per block, then git status and the last commit subject are asked
 * for in each worktree, and parse_status_summary reads dirtiness and the ahead and behind counts
 * from that status. Paths stay as git's bytes for running git and are decoded lossily only for the
 * reply.
 */
#include "git/worktrees.h"

#include <optional>

#include "git/commit_text.h"
#include "git/fields.h"
#include "git/path_compare.h"
#include "git/runner.h"
#include "git/text.h"

namespace ostrel::git {
namespace {

// Removes every "refs/heads/", searching again at the same place after each erase:
// "refs/heads/feature" gives "feature".
std::string without_heads_prefix(std::string ref) {
    static constexpr std::string_view kPrefix = "refs/heads/";
    for (auto at = ref.find(kPrefix); at != std::string::npos; at = ref.find(kPrefix, at))
        ref.erase(at, kPrefix.size());
    return ref;
}

void read_ahead_behind(std::string_view rest, StatusSummary& summary) {
    // Reads tokens such as "+3" and "-1"; a count that read_count cannot read leaves the field as
    // it was, and other tokens are ignored.
    for (const std::string& token : split_at_white_space(rest)) {
        std::uint32_t* target = token.front() == '+'   ? &summary.ahead
                                : token.front() == '-' ? &summary.behind
                                                       : nullptr;
        if (!target)
            continue;
        if (auto count = read_count(std::string_view(token).substr(1)))
            *target = *count;
    }
}

}  // namespace

nlohmann::ordered_json to_json(const WorktreeInfo& worktree) {
    return {{"path", worktree.path},
            {"branch", worktree.branch},
            {"head_message", worktree.head_message},
            {"is_dirty", worktree.is_dirty},
            {"ahead", worktree.ahead},
            {"behind", worktree.behind},
            {"status_unreadable", worktree.status_unreadable}};
}

std::vector<WorktreeEntry> parse_worktree_list(std::string_view porcelain,
                                               const std::string& repo_path) {
    std::vector<WorktreeEntry> kept;
    WorktreeEntry current;
    bool first_block = true;
    // Runs at each block's closing empty field; the first call only clears first_block, which is
    // how the main working tree is dropped.
    auto end_block = [&] {
        // Git lists the main working tree first, whatever its spelling.
        if (!first_block && !same_path(repo_path, current.path))
            kept.push_back(current);
        current = {};
        first_block = false;
    };
    // NUL-ended fields: a path may hold line breaks, which the line form cannot tell apart.
    for (const std::string& field : split_fields(porcelain, '\0')) {
        if (field.starts_with("worktree ")) {
            current.path = field.substr(9);
        } else if (field.starts_with("branch ")) {
            current.branch = without_heads_prefix(field.substr(7));
        } else if (field.empty() && !current.path.empty()) {
            end_block();
        }
    }
    // A last block without its closing empty field is still kept.
    if (!current.path.empty())
        end_block();
    return kept;
}

StatusSummary parse_status_summary(std::string_view porcelain_v2) {
    StatusSummary summary;
    static constexpr std::string_view kAheadBehind = "# branch.ab ";
    for (const std::string& raw : split_lines(porcelain_v2)) {
        const std::string line = trim(raw);
        if (line.empty())
            continue;
        // For "# branch.ab +2 -0", ahead becomes 2 and behind 0; other '#' headers are skipped,
        // and any other line, an entry for a change or an untracked file, marks the worktree
        // dirty.
        if (line.starts_with(kAheadBehind))
            read_ahead_behind(std::string_view(line).substr(kAheadBehind.size()), summary);
        else if (line.front() != '#')
            summary.is_dirty = true;
    }
    return summary;
}

std::vector<std::string> status_of_every_change(std::initializer_list<std::string> format) {
    std::vector<std::string> args{"status"};
    args.insert(args.end(), format);
    // Given on the command line, these override whatever the user's configuration says about
    // untracked files and submodules.
    args.insert(args.end(), {"--untracked-files=normal", "--ignore-submodules=none"});
    return args;
}

Result<std::vector<WorktreeInfo>> list_worktrees(const std::string& repo_path) {
    // Read as bytes: git runs in each folder as it is spelled on disk, also when that is not
    // UTF-8; only the listed path is the readable spelling.
    auto listing = run_git_bytes(repo_path, {"worktree", "list", "--porcelain", "-z"});
    if (!listing)
        return listing.error();

    std::vector<WorktreeInfo> worktrees;
    for (auto& entry : parse_worktree_list(*listing, repo_path)) {
        // A worktree git cannot read (a deleted folder, say) says so, and counts nothing.
        StatusSummary status;
        // A failed status leaves the summary at its defaults and sets status_unreadable; a failed
        // subject leaves head_message empty.
        auto out = run_git(entry.path, status_of_every_change({"--porcelain=v2", "--branch"}));
        if (out)
            status = parse_status_summary(*out);
        auto subject = run_git(entry.path, commit_text_command("log", {"-1", "--pretty=%s"}));
        WorktreeInfo info{decode_lossy(entry.path),
                          decode_lossy(entry.branch),
                          subject ? *subject : std::string(),
                          status.is_dirty,
                          status.ahead,
                          status.behind};
        info.status_unreadable = !out;
        worktrees.push_back(std::move(info));
    }
    return worktrees;
}

}  // namespace ostrel::git
