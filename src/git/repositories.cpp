#include "git/repositories.h"

#include "git/path_compare.h"
#include "git/runner.h"
#include "git/text.h"

namespace ostrel::git {

nlohmann::ordered_json to_json(const RepositoryInfo& repo) {
    return {{"name", repo.name}, {"path", repo.path}};
}

std::vector<RepositoryInfo> parse_repository_listing(
    std::string_view listing, const std::optional<std::string>& worktrees_folder) {
    std::vector<RepositoryInfo> repos;
    for (const std::string& raw : split_lines(listing)) {
        // ghq prints absolute paths, so only blanks at the start are not the path's own: a
        // folder "proj " beside "proj" keeps its blank, and only its shown name loses it.
        std::string line = trim_start(raw);
        if (trim(line).empty())
            continue;
        if (worktrees_folder && path_starts_with(line, *worktrees_folder))
            continue;
        repos.push_back({trim(final_component(line)), std::move(line)});
    }
    return repos;
}

Result<std::vector<RepositoryInfo>> list_repositories() {
    auto listing = run_program("ghq", {"list", "-p"}, Trim::None);
    if (!listing)
        return listing.error();

    // Worktrees created under the ghq root look like repositories to ghq; leave them out.
    std::optional<std::string> worktrees_folder;
    if (auto root = run_program("ghq", {"root"}))
        worktrees_folder = *root + "/worktrees";
    return parse_repository_listing(*listing, worktrees_folder);
}

Result<std::string> get_ghq_root() {
    return run_program("ghq", {"root"});
}

Result<bool> check_requirements() {
    const bool ghq_ok = run_program("ghq", {"--version"}).ok();
    const bool git_ok = run_program("git", {"--version"}).ok();
    if (!ghq_ok)
        return GitError{GhqNotFound{}};
    if (!git_ok)
        return GitError{GitNotFound{}};
    return true;
}

}  // namespace ostrel::git
