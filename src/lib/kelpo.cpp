/*
 * Drives the external kelpo program to show a worktree in a workspace. open_in_kelpo lists the
 * workspaces and parses the JSON output strictly. It then either focuses the one labelled with
 * kelpo_label or creates a focused one with that label. run_kelpo turns a failed start or a
 * non-zero exit into an ExecError, and done_or_error drops a successful run's captured output.
 */
#include "lib/kelpo.h"

#include <stdexcept>

#include "git/path_compare.h"
#include "git/text.h"
#include "lib/kelpo_workspace_list.h"
#include "platform/spawn.h"

namespace ostrel::lib {
namespace {

// One `kelpo` run whose failure to start or non-zero exit becomes the command's error.
git::Result<platform::CapturedRun> run_kelpo(const std::vector<std::string>& args,
                                             const std::string& what,
                                             const std::string& failed_message) {
    platform::CapturedRun run = platform::run_captured("kelpo", args);
    // A start failure names the subcommand, e.g. "Failed to execute 'kelpo workspace list':
    // <reason>". A non-zero exit carries the caller's message, with stderr decoded lossily as the
    // detail.
    if (run.start_failure)
        return git::exec_error("Failed to execute 'kelpo " + what + "': " + *run.start_failure);
    if (run.exit_code != 0)
        return git::exec_error(failed_message, git::decode_lossy(run.stderr_bytes));
    return run;
}

git::Result<git::Unit> done_or_error(const git::Result<platform::CapturedRun>& run) {
    if (!run)
        return run.error();
    return git::Unit{};
}

}  // namespace

std::string kelpo_label(const std::string& repo_name, const std::optional<std::string>& branch_name,
                        const std::string& worktree_path) {
    if (branch_name) {
        const std::string branch = git::trim(*branch_name);
        // Example: repo "app" with branch " feature/x " gives "app-feature/x". A blank branch or
        // HEAD falls through to the worktree folder's name.
        if (!branch.empty() && branch != "HEAD")
            return repo_name + "-" + branch;
    }
    if (const std::string folder = git::final_component(worktree_path); !folder.empty())
        return repo_name + "-" + folder;
    return repo_name + "-HEAD";
}

bool check_kelpo_installed() {
    const platform::CapturedRun run = platform::run_captured("kelpo", {"--version"});
    // A run that exits 0 but prints nothing to stdout still counts as not installed.
    return run.succeeded() && !run.stdout_bytes.empty();
}

git::Result<git::Unit> open_in_kelpo(const std::string& repo_name,
                                     const std::optional<std::string>& branch_name,
                                     const std::string& worktree_path) {
    auto listed =
        run_kelpo({"workspace", "list"}, "workspace list", "Failed to list kelpo workspaces");
    if (!listed)
        return listed.error();
    const std::string output = git::decode_lossy(listed->stdout_bytes);
    KelpoWorkspaceListResponse list;
    try {
        list = read_workspace_list(output);
    } catch (const std::invalid_argument& e) {
        // The raw output goes along as the error's detail, so the unparsable text can be
        // inspected.
        return git::exec_error(
            std::string("Failed to parse kelpo workspace list response: ") + e.what(), output);
    }

    const std::string label = kelpo_label(repo_name, branch_name, worktree_path);
    // The first workspace whose label is byte-for-byte equal wins, with no trimming on either
    // side.
    for (const auto& workspace : list.result.workspaces) {
        if (workspace.label == label) {
            return done_or_error(
                run_kelpo({"workspace", "focus", workspace.workspace_id}, "workspace focus",
                          "Failed to focus kelpo workspace: " + workspace.workspace_id));
        }
    }
    // Creation passes --focus, so both paths end with the workspace in front.
    return done_or_error(
        run_kelpo({"workspace", "create", "--label", label, "--cwd", worktree_path, "--focus"},
                  "workspace create", "Failed to create kelpo workspace: " + label));
}

}  // namespace ostrel::lib
