#include "git/worktrees.h"

#include <gtest/gtest.h>

#include "repo_fixture.h"

using namespace ostrel::git;

namespace ostrel::git {
void PrintTo(const WorktreeEntry& e, std::ostream* os) {
    *os << "{" << e.path << " | " << e.branch << "}";
}
}  // namespace ostrel::git
using ostrel::testing::exec_of;
using ostrel::testing::git_out;
using ostrel::testing::sh;
using ostrel::testing::TempDir;
namespace fs = std::filesystem;

TEST(WorktreesTest, PorcelainListingKeepsLinkedWorktrees) {
    struct Case {
        std::string name;
        std::string porcelain;
        std::string repo_path;
        std::vector<WorktreeEntry> expected;
    };
    const Case cases[] = {
        {"only the main tree", "worktree /r\nHEAD abc\nbranch refs/heads/main", "/r", {}},
        {"first block dropped by position, however spelled",
         "worktree /elsewhere/main\nbranch refs/heads/main\n\n"
         "worktree /w/a\nHEAD abc\nbranch refs/heads/feature/x\n\n"
         "worktree /w/d\nHEAD abc\ndetached\n\n"
         "worktree /w/n\nbranch refs/heads/a/refs/heads/b\nlocked\nprunable gitdir file\n",
         "/r",
         {{"/w/a", "feature/x"}, {"/w/d", ""}, {"/w/n", "a/b"}}},
        {"the folder the listing ran in is dropped",
         "worktree /r\n\nworktree /w/a\nbranch refs/heads/a\n\nworktree /w/b/\n"
         "branch refs/heads/b\n",
         "/w/b",
         {{"/w/a", "a"}}},
        {"an empty worktree line is no block",
         "worktree \nbranch refs/heads/x\n\nworktree /elsewhere\n\nworktree /w/a\n",
         "/r",
         {{"/w/a", ""}}},
        {"blank lines without a path keep the branch; CRLF and path blanks",
         "worktree /r\r\n\r\n\r\nbranch refs/heads/kept\r\nworktree  /w/sp ace \r\n",
         "/r",
         {{" /w/sp ace ", "kept"}}},
        {"bare and other lines are ignored",
         "worktree /r.git\nbare\n\nworktree /w/a\nHEAD 0\n",
         "/r.git",
         {{"/w/a", ""}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_worktree_list(c.porcelain, c.repo_path), c.expected) << c.name;
}

TEST(WorktreesTest, StatusSummaryReadsChangesAndAheadBehind) {
    struct Case {
        std::string name;
        std::string status;
        StatusSummary expected;
    };
    const std::string head = "# branch.oid abc\n# branch.head main\n# branch.upstream o/main\n";
    const Case cases[] = {
        {"clean, no upstream", "# branch.oid abc\n# branch.head main", {false, 0, 0}},
        {"ahead and behind", head + "# branch.ab +3 -0", {false, 3, 0}},
        {"both", head + "# branch.ab +12 -7\n", {false, 12, 7}},
        {"changed entry",
         head + "# branch.ab +0 -2\n1 .M N... 100644 100644 100644 a b f.txt",
         {true, 0, 2}},
        {"untracked only", "# branch.oid abc\n? new.txt\n", {true, 0, 0}},
        {"unmerged", "u UU N... 1 2 3 4 a b c f", {true, 0, 0}},
        {"indented header lines stay headers", "   # branch.ab +1 -1  \n\n  \n", {false, 1, 1}},
        {"unreadable tokens leave values", "# branch.ab +x - +4294967296 -5 +", {false, 0, 5}},
        {"a later token wins", "# branch.ab +1 +2 -3 +4294967295", {false, 4294967295u, 3}},
        {"plus sign after the sign", "# branch.ab ++6 --2", {false, 6, 0}},
        {"header without its blank", "# branch.ab", {false, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_status_summary(c.status), c.expected) << c.name;
}

TEST(WorktreesTest, ListsRealWorktreesWithTheirState) {
    TempDir dir;
    const std::string repo = ostrel::testing::repo_with_remote(dir);
    ASSERT_TRUE(list_worktrees(repo));
    EXPECT_TRUE(list_worktrees(repo)->empty());
    sh("git branch feature/slashed && git worktree add -q ../wt-slashed feature/slashed && "
       "git worktree add -q --detach ../wt-detached HEAD && "
       "git worktree add -q -b tracked ../wt-tracked origin/feature && "
       "git -C ../wt-tracked reset -q --hard main && "
       "git -C ../wt-tracked commit -q --allow-empty -m 'local work' && "
       "git worktree add -q -b dirty ../wt-dirty && cd ../wt-dirty && echo x > f.txt && "
       "git add f.txt && git commit -q -m 'add f' && echo y >> f.txt && cd ../repo && "
       "git worktree add -q -b untracked ../wt-untracked && echo u > ../wt-untracked/new.txt && "
       "git worktree add -q -b gone ../wt-gone && rm -rf ../wt-gone && "
       "git worktree add -q --detach ../wt-unborn && git -C ../wt-unborn checkout -q --orphan new",
       repo);

    struct Row {
        std::string folder, branch, head_message;
        bool is_dirty;
        std::uint32_t ahead, behind;
    };
    // Git lists linked worktrees sorted by path.
    const Row expected[] = {
        {"wt-detached", "", "init", false, 0, 0},
        {"wt-dirty", "dirty", "add f", true, 0, 0},
        {"wt-gone", "gone", "", false, 0, 0},
        {"wt-slashed", "feature/slashed", "init", false, 0, 0},
        {"wt-tracked", "tracked", "local work", false, 1, 1},
        {"wt-unborn", "new", "", false, 0, 0},
        {"wt-untracked", "untracked", "init", true, 0, 0},
    };
    auto worktrees = list_worktrees(repo);
    ASSERT_TRUE(worktrees);
    ASSERT_EQ(worktrees->size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const Row& e = expected[i];
        const WorktreeInfo& got = (*worktrees)[i];
        EXPECT_EQ(got.path, dir.str() + "/" + e.folder);
        EXPECT_EQ(got.branch, e.branch) << e.folder;
        EXPECT_EQ(got.head_message, e.head_message) << e.folder;
        EXPECT_EQ(got.is_dirty, e.is_dirty) << e.folder;
        EXPECT_EQ(got.ahead, e.ahead) << e.folder;
        EXPECT_EQ(got.behind, e.behind) << e.folder;
    }
    EXPECT_EQ(
        to_json((*worktrees)[4]).dump(),
        R"({"path":")" + dir.str() +
            R"(/wt-tracked","branch":"tracked","head_message":"local work","is_dirty":false,"ahead":1,"behind":1})");

    // Run from a linked worktree: the main tree and that worktree itself are left out.
    auto from_linked = list_worktrees(dir.str() + "/wt-slashed/");
    ASSERT_TRUE(from_linked);
    std::vector<std::string> paths;
    for (const auto& w : *from_linked)
        paths.push_back(fs::path(w.path).filename().string());
    EXPECT_EQ(paths, (std::vector<std::string>{"wt-detached", "wt-dirty", "wt-gone", "wt-tracked",
                                               "wt-unborn", "wt-untracked"}));
}

TEST(WorktreesTest, ListingFailsOnlyWhenGitCannotList) {
    TempDir dir;
    auto not_a_repo = list_worktrees(dir.str());
    ASSERT_FALSE(not_a_repo);
    EXPECT_EQ(exec_of(not_a_repo.error()).message, "Command git failed");
    EXPECT_NE(exec_of(not_a_repo.error()).stderr_text.find("not a git repository"),
              std::string::npos);
    EXPECT_EQ(exec_of(list_worktrees("   ").error()).message, "Path cannot be empty");
    EXPECT_EQ(exec_of(list_worktrees(" -C").error()).message, "Path cannot start with '-'");
}
