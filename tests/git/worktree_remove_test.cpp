#include "git/worktree_remove.h"

#include <gtest/gtest.h>

#include "repo_fixture.h"

using namespace ostrel::git;
using ostrel::testing::exec_of;
using ostrel::testing::git_out;
using ostrel::testing::sh;
using ostrel::testing::TempDir;
namespace fs = std::filesystem;

namespace {

// repo with a tracked file and linked worktrees wt-<name> on new branches, one per name.
std::string repo_with_worktrees(const TempDir& dir, const std::vector<std::string>& names) {
    std::string script =
        "git init -q repo && cd repo && echo a > f.txt && git add f.txt && git commit -q -m init";
    for (const auto& name : names)
        script += " && git worktree add -q -b " + name + " ../wt-" + name;
    sh(script, dir.path());
    return dir.str() + "/repo";
}

}  // namespace

TEST(RemoveWorktreeTest, DirtyWorktreesNeedForce) {
    TempDir dir;
    const std::string repo = repo_with_worktrees(dir, {"changed", "untracked", "clean"});
    sh("echo b >> f.txt", dir.path() / "wt-changed");
    sh("echo n > new.txt", dir.path() / "wt-untracked");

    for (const std::string name : {"changed", "untracked"}) {
        const std::string worktree = dir.str() + "/wt-" + name;
        auto refused = remove_worktree(repo, worktree, false);
        ASSERT_FALSE(refused) << name;
        EXPECT_EQ(git_error_to_json(refused.error()).dump(),
                  R"({"code":"DirtyWorktree","details":{"message":"Worktree is dirty"}})");
        EXPECT_TRUE(fs::exists(worktree)) << name;
        ASSERT_TRUE(remove_worktree(repo, worktree, true)) << name;
        EXPECT_FALSE(fs::exists(worktree)) << name;
    }
    ASSERT_TRUE(remove_worktree(repo, dir.str() + "/wt-clean", false));
    EXPECT_FALSE(fs::exists(dir.path() / "wt-clean"));
    // The branches stay.
    EXPECT_EQ(git_out(repo, "branch --list changed clean untracked --format='%(refname:short)'"),
              "changed\nclean\nuntracked");
}

TEST(RemoveWorktreeTest, TheMainWorkingTreeIsNeverRemoved) {
    TempDir dir;
    const std::string repo = repo_with_worktrees(dir, {});
    fs::create_directory_symlink(repo, dir.path() / "link");
    for (const std::string& spelling : {repo, repo + "/", repo + "//.", dir.str() + "/link"}) {
        auto refused = remove_worktree(repo, spelling, true);
        ASSERT_FALSE(refused) << spelling;
        EXPECT_EQ(exec_of(refused.error()).message, "Cannot remove the main working tree");
        EXPECT_EQ(exec_of(refused.error()).stderr_text, "Cannot remove the main working tree");
    }
    // Missing folders are compared as written.
    EXPECT_EQ(exec_of(remove_worktree("/no/such/r", "/no/such/r/", false).error()).message,
              "Cannot remove the main working tree");
}

TEST(RemoveWorktreeTest, GitsOwnAnswerIsTheReply) {
    TempDir dir;
    const std::string repo = repo_with_worktrees(dir, {"gone", "locked"});
    sh("rm -rf ../wt-gone && git worktree lock ../wt-locked && echo x > ../wt-locked/new.txt",
       repo);

    // The status of a deleted folder cannot be had; git decides, and drops its record.
    ASSERT_TRUE(remove_worktree(repo, dir.str() + "/wt-gone", false));
    EXPECT_EQ(git_out(repo, "worktree list --porcelain").find("wt-gone"), std::string::npos);

    auto locked = remove_worktree(repo, dir.str() + "/wt-locked", true);
    ASSERT_FALSE(locked);
    EXPECT_NE(exec_of(locked.error()).stderr_text.find("locked"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir.path() / "wt-locked" / "new.txt"));

    // A dash-led worktree path reaches git after "--" as a path.
    auto dashed = remove_worktree(repo, "-f", true);
    ASSERT_FALSE(dashed);
    EXPECT_NE(exec_of(dashed.error()).stderr_text.find("'-f' is not a working tree"),
              std::string::npos)
        << exec_of(dashed.error()).stderr_text;
    EXPECT_EQ(exec_of(remove_worktree(" ", dir.str() + "/wt-locked", true).error()).message,
              "Path cannot be empty");
}
