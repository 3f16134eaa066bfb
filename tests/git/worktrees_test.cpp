/*
 * Tests how worktrees are listed. parse_worktree_list reads NUL-separated porcelain text and
 * parse_status_summary reads porcelain status text, both on hand-built input. list_worktrees runs
 * on real repositories with detached, dirty, deleted, unborn and upstream-tracking worktrees, with
 * paths holding line breaks, blanks or bytes that are not UTF-8, with command failures and with
 * submodule ignore settings.
 */
#include "git/worktrees.h"

#include <fstream>
#include <set>
#include <tuple>

#include <gtest/gtest.h>

#include "repo_fixture.h"

using namespace ostrel::git;

namespace ostrel::git {
// gtest finds PrintTo by argument-dependent lookup, so it must sit in WorktreeEntry's namespace to
// print entries in failure messages.
void PrintTo(const WorktreeEntry& e, std::ostream* os) {
    *os << "{" << e.path << " | " << e.branch << "}";
}
}  // namespace ostrel::git
using ostrel::testing::exec_of;
using ostrel::testing::git_out;
using ostrel::testing::sh;
using ostrel::testing::TempDir;
namespace fs = std::filesystem;

// A NUL-separated listing as git prints it: every field NUL-ended, a block ended by an empty one.
std::string listing(std::initializer_list<std::string_view> fields) {
    // Each field gets its own NUL, so {"a", ""} gives "a\0\0", where the empty field ends the
    // block.
    std::string text;
    for (std::string_view field : fields)
        (text += field) += '\0';
    return text;
}

TEST(WorktreesTest, PorcelainListingKeepsLinkedWorktrees) {
    struct Case {
        std::string name;
        std::string porcelain;
        std::string repo_path;
        std::vector<WorktreeEntry> expected;
    };
    // Together these show the main tree dropped by position, and the folder the listing ran in
    // dropped even with a trailing slash. They also show a detached worktree with an empty branch,
    // and that line breaks and bytes inside a NUL-ended field stay part of the path.
    const Case cases[] = {
        {"only the main tree",
         listing({"worktree /r", "HEAD abc", "branch refs/heads/main"}),
         "/r",
         {}},
        {"first block dropped by position, however spelled",
         listing({"worktree /elsewhere/main", "branch refs/heads/main", "", "worktree /w/a",
                  "HEAD abc", "branch refs/heads/feature/x", "", "worktree /w/d", "HEAD abc",
                  "detached", "", "worktree /w/n", "branch refs/heads/a/refs/heads/b", "locked",
                  "prunable gitdir file", ""}),
         "/r",
         {{"/w/a", "feature/x"}, {"/w/d", ""}, {"/w/n", "a/b"}}},
        {"the folder the listing ran in is dropped",
         listing({"worktree /r", "", "worktree /w/a", "branch refs/heads/a", "", "worktree /w/b/",
                  "branch refs/heads/b"}),
         "/w/b",
         {{"/w/a", "a"}}},
        {"an empty worktree field is no block",
         listing(
             {"worktree ", "branch refs/heads/x", "", "worktree /elsewhere", "", "worktree /w/a"}),
         "/r",
         {{"/w/a", ""}}},
        {"empty fields without a path keep the branch",
         listing({"worktree /r", "", "", "branch refs/heads/kept", "worktree /w/a"}),
         "/r",
         {{"/w/a", "kept"}}},
        {"paths keep their line breaks and blanks",
         listing({"worktree /r", "", "worktree /w/a\nHEAD 0\n\nworktree /w/b",
                  "branch refs/heads/nl", "", "worktree  /w/sp ace \r\n", "detached", ""}),
         "/r",
         {{"/w/a\nHEAD 0\n\nworktree /w/b", "nl"}, {" /w/sp ace \r\n", ""}}},
        {"paths and branches that are not UTF-8 keep their bytes",
         listing({"worktree /r", "", "worktree /w/caf\xe9", "branch refs/heads/b\xff", ""}),
         "/r",
         {{"/w/caf\xe9", "b\xff"}}},
        {"bare and other fields are ignored",
         listing({"worktree /r.git", "bare", "", "worktree /w/a", "HEAD 0"}),
         "/r.git",
         {{"/w/a", ""}}},
    };
    // The case name goes into the failure message, so a broken case is named.
    for (const auto& c : cases)
        EXPECT_EQ(parse_worktree_list(c.porcelain, c.repo_path), c.expected) << c.name;
}

TEST(WorktreesTest, StatusSummaryReadsChangesAndAheadBehind) {
    struct Case {
        std::string name;
        std::string status;
        StatusSummary expected;
    };
    // Header lines before the ahead/behind line.
    const std::string head = "# branch.oid abc\n# branch.head main\n# branch.upstream o/main\n";
    // The expectations pin down how the numbers are read. A "+" value too large for 32 bits, like
    // 4294967296, is skipped. Among several "+" tokens the last one that fits wins. "++6" still
    // reads as 6 while "--2" leaves behind at 0.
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
    // With no linked worktrees the listing still succeeds and is empty.
    ASSERT_TRUE(list_worktrees(repo));
    EXPECT_TRUE(list_worktrees(repo)->empty());
    // Covers a detached worktree, and a tracked branch reset to main plus one local commit (the
    // rows expect 1 ahead, 1 behind). It also covers a committed-then-modified file, an untracked
    // file, a folder deleted behind git's back and an orphan checkout with no commit.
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
        bool status_unreadable = false;
    };
    // Git lists linked worktrees sorted by path.
    const Row expected[] = {
        {"wt-detached", "", "init", false, 0, 0},
        {"wt-dirty", "dirty", "add f", true, 0, 0},
        {"wt-gone", "gone", "", false, 0, 0, true},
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
        EXPECT_EQ(got.status_unreadable, e.status_unreadable) << e.folder;
    }
    // Index 4 is wt-tracked in the sorted order above.
    EXPECT_EQ(
        to_json((*worktrees)[4]).dump(),
        R"({"path":")" + dir.str() +
            R"(/wt-tracked","branch":"tracked","head_message":"local work","is_dirty":false,"ahead":1,)"
            R"("behind":1,"status_unreadable":false})");

    // Run from a linked worktree: the main tree and that worktree itself are left out.
    auto from_linked = list_worktrees(dir.str() + "/wt-slashed/");
    ASSERT_TRUE(from_linked);
    std::vector<std::string> paths;
    for (const auto& w : *from_linked)
        paths.push_back(fs::path(w.path).filename().string());
    EXPECT_EQ(paths, (std::vector<std::string>{"wt-detached", "wt-dirty", "wt-gone", "wt-tracked",
                                               "wt-unborn", "wt-untracked"}));
}

// Folder names git allows but a line-by-line reading splits. Each worktree is dirty: a misread
// path would show as clean and without a commit (git cannot read a folder that is not there).
TEST(WorktreesTest, ListsWorktreesWhosePathsHoldLineBreaksBlanksAndUnicode) {
    TempDir dir;
    const std::string repo = ostrel::testing::repo_with_remote(dir);
    const std::string folders[] = {"wt-line\nbreak", "wt-cr\r", "wt-ends-in-line-break\n",
                                   " wt blank ", "wt-\u00fcn\u00ef \u65e5\u672c"};
    // Sets, because only the contents of the listing are checked, not its order.
    std::set<std::tuple<std::string, std::string, bool, std::string>> expected;
    for (std::size_t i = 0; i < std::size(folders); ++i) {
        const std::string folder = dir.str() + "/" + folders[i];
        const std::string branch = "b" + std::to_string(i);
        // Merging stderr into the output means an empty result shows git printed neither output
        // nor an error.
        ASSERT_EQ(git_out(repo, "worktree add -q -b " + branch + " '" + folder + "' 2>&1"), "");
        std::ofstream(folder + "/new.txt") << "x";
        expected.emplace(folder, branch, true, "init");
    }
    auto worktrees = list_worktrees(repo);
    ASSERT_TRUE(worktrees);
    std::set<std::tuple<std::string, std::string, bool, std::string>> got;
    for (const WorktreeInfo& w : *worktrees)
        got.emplace(w.path, w.branch, w.is_dirty, w.head_message);
    EXPECT_EQ(got, expected);
}

// git runs in the folder as it is spelled on disk; the listed path is its readable spelling.
TEST(WorktreesTest, FoldersWhoseNamesAreNotUtf8AreReadInPlace) {
    TempDir dir;
    const std::string repo = ostrel::testing::repo_with_remote(dir);
    const std::string folder = dir.str() + "/wt-caf\xe9";
    ASSERT_EQ(git_out(repo, "worktree add -q -b latin1 '" + folder + "' 2>&1"), "");
    std::ofstream(folder + "/new.txt") << "x";
    auto worktrees = list_worktrees(repo);
    ASSERT_TRUE(worktrees);
    ASSERT_EQ(worktrees->size(), 1u);
    const WorktreeInfo& got = worktrees->front();
    // "\xe9" alone is not valid UTF-8 and shows as U+FFFD in the path. The dirty flag and head
    // message show that git still read the real folder.
    EXPECT_EQ(got.path, dir.str() + "/wt-caf\uFFFD");
    EXPECT_EQ(got.branch, "latin1");
    EXPECT_EQ(got.head_message, "init");
    EXPECT_TRUE(got.is_dirty);
    EXPECT_FALSE(got.status_unreadable);
}

TEST(WorktreesTest, ListingFailsOnlyWhenGitCannotList) {
    TempDir dir;
    auto not_a_repo = list_worktrees(dir.str());
    ASSERT_FALSE(not_a_repo);
    EXPECT_EQ(exec_of(not_a_repo.error()).message, "Command git failed");
    EXPECT_NE(exec_of(not_a_repo.error()).stderr_text.find("not a git repository"),
              std::string::npos);
    // A path of only blanks counts as empty, and a leading dash after blanks is refused.
    EXPECT_EQ(exec_of(list_worktrees("   ").error()).message, "Path cannot be empty");
    EXPECT_EQ(exec_of(list_worktrees(" -C").error()).message, "Path cannot start with '-'");
}

TEST(WorktreesTest, ChangedSubmodulesCountWhateverTheIgnoreSettingsSay) {
    TempDir dir;
    // The submodule is marked ignore=all both in .gitmodules and in diff.ignoreSubmodules, then an
    // untracked file is put inside it; the listing must still report the worktree dirty.
    sh("git init -q sub && git -C sub commit -q --allow-empty -m sub && "
       "git init -q repo && cd repo && git commit -q --allow-empty -m init && "
       "git worktree add -q -b with-sub ../wt && cd ../wt && "
       "git -c protocol.file.allow=always submodule add -q ../sub sub && "
       "git config -f .gitmodules submodule.sub.ignore all && git commit -q -am sub && "
       "git config diff.ignoreSubmodules all && echo x > sub/new.txt",
       dir.path());
    auto worktrees = list_worktrees(dir.str() + "/repo");
    ASSERT_TRUE(worktrees);
    ASSERT_EQ(worktrees->size(), 1u);
    EXPECT_TRUE(worktrees->front().is_dirty);
}
