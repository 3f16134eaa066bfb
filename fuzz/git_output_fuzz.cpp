// Every reader of git's and ghq's output. The first byte picks the reader; the rest is the
// output, decoded as the runner hands it over (UTF-8, invalid bytes replaced).
#include <cstddef>
#include <cstdint>
#include <string>

#include "git/commit_detail.h"
#include "git/commit_log.h"
#include "git/fields.h"
#include "git/git_error.h"
#include "git/path_compare.h"
#include "git/refs.h"
#include "git/repositories.h"
#include "git/text.h"
#include "git/worktrees.h"

using namespace ostrel::git;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string output = decode_lossy({reinterpret_cast<const char*>(data) + 1, size - 1});
    switch (data[0] % 8) {
        case 0:
            if (auto detail = parse_commit_show(output))
                (void)to_json(*detail).dump();
            else
                (void)git_error_to_json(detail.error()).dump();
            break;
        case 1:
            (void)to_json(CommitDetail{"h", "m", "a", "d", parse_working_tree_status(output)})
                .dump();
            break;
        case 2:
            for (const CommitInfo& commit : parse_commit_log(output))
                (void)to_json(commit).dump();
            break;
        case 3:
            for (const BranchInfo& branch : parse_branch_listing(output))
                (void)to_json(branch).dump();
            break;
        case 4:
            for (const WorktreeEntry& entry : parse_worktree_list(output, "/repo"))
                (void)same_path(entry.path, entry.branch);
            break;
        case 5:
            (void)parse_status_summary(output);
            break;
        case 6:
            for (const RepositoryInfo& repo : parse_repository_listing(output, "/root/worktrees"))
                (void)to_json(repo).dump();
            break;
        case 7:
            // A git failure's standard error travels in the error value and its debug text.
            (void)git_error_to_json(exec_error("Command git failed", output)).dump();
            (void)fmt_git_error(exec_error(output, output));
            break;
    }
    return 0;
}
