/*
 * Runs create_branch, delete_branch and switch_branch against real repositories built by
 * repo_with_remote in a temporary directory, then reads the outcome back through git_out. Each
 * test checks the error's message and stderr text as well as the repository state afterwards, so a
 * refused call is seen to leave branches and the checked-out branch as they were. The argument
 * checks on branch name, start point and path run in a fixed order before git is started. When git
 * itself fails, the result is "Command git failed" with git's stderr kept. The unmerged-branch
 * refusal is recognised in any locale and gets its own message.
 */
#include "git/branch_ops.h"

#include <gtest/gtest.h>

#include "repo_fixture.h"
#include "support/private_locale.h"

using namespace ostrel::git;
using ostrel::testing::ScopedLocale;
using ostrel::testing::sh;
using ostrel::testing::TempDir;

namespace {

using ostrel::testing::exec_of;
using ostrel::testing::git_out;
using ostrel::testing::repo_with_remote;

// Callers compare this to bare names such as "main", so they rely on git_out giving the output
// without its trailing newline.
std::string current_branch(const std::string& repo) {
    return git_out(repo, "branch --show-current");
}

}  // namespace

TEST(BranchOpsTest, CreateBranchTrimsTheStartPointAndRefusesDashes) {
    TempDir dir;
    const std::string repo = repo_with_remote(dir);
    // A second commit makes main~1 a different commit from HEAD, so the test can see that the
    // start point was used.
    sh("git commit -q --allow-empty -m second", repo);

    // The blanks and newline around the start point are trimmed before use. A start point of only
    // blanks then behaves like no start point, and both land on HEAD.
    ASSERT_TRUE(create_branch(repo, "from-main", std::string(" main~1 \n")));
    EXPECT_EQ(git_out(repo, "rev-parse from-main"), git_out(repo, "rev-parse main~1"));
    ASSERT_TRUE(create_branch(repo, "at-head", std::string("   ")));
    ASSERT_TRUE(create_branch(repo, "no-start", std::nullopt));
    EXPECT_EQ(git_out(repo, "rev-parse at-head"), git_out(repo, "rev-parse HEAD"));
    EXPECT_EQ(git_out(repo, "rev-parse no-start"), git_out(repo, "rev-parse HEAD"));
    // Creating a branch leaves the checked-out branch unchanged.
    EXPECT_EQ(current_branch(repo), "main");

    // Trimming comes first, so "-x" is seen and refused before git runs. That is why stderr_text
    // is empty.
    auto dash = create_branch(repo, "dashed", std::string(" -x"));
    ASSERT_FALSE(dash);
    EXPECT_EQ(exec_of(dash.error()).message, "派生元の指定に無効な文字が含まれています");
    EXPECT_EQ(exec_of(dash.error()).stderr_text, "");

    // Here git itself refuses. The message stays generic and git's own words are kept in
    // stderr_text.
    auto exists = create_branch(repo, "at-head", std::nullopt);
    ASSERT_FALSE(exists);
    EXPECT_EQ(exec_of(exists.error()).message, "Command git failed");
    EXPECT_NE(exec_of(exists.error()).stderr_text.find("already exists"), std::string::npos);

    auto unknown = create_branch(repo, "x", std::string("no-such-start"));
    ASSERT_FALSE(unknown);
    EXPECT_EQ(exec_of(unknown.error()).message, "Command git failed");

    // The name rule runs before the path check, the path check before git.
    EXPECT_EQ(exec_of(create_branch(" ", "a b", std::nullopt).error()).message,
              "Branch name contains invalid character: ' '");
    // With a valid name, the dashed start point is still reported ahead of the path. Only when
    // both are valid does the path of one blank get reported, and it counts as empty.
    EXPECT_EQ(exec_of(create_branch(" ", "ok", std::string("-x")).error()).message,
              "派生元の指定に無効な文字が含まれています");
    EXPECT_EQ(exec_of(create_branch(" ", "ok", std::nullopt).error()).message,
              "Path cannot be empty");
    // The refused dashed start point created no branch.
    EXPECT_EQ(git_out(repo, "branch --list dashed"), "");
}

TEST(BranchOpsTest, DeleteBranchForcesOnlyWhenAsked) {
    TempDir dir;
    const std::string repo = repo_with_remote(dir);
    // "merged" points at main's commit and "unmerged" has one commit that main lacks. main is
    // checked out again so that neither branch is current when deleted.
    sh("git branch merged && git switch -q -c unmerged && git commit -q --allow-empty -m u && "
       "git switch -q main",
       repo);

    ASSERT_TRUE(delete_branch(repo, "merged", false));
    auto refused = delete_branch(repo, "unmerged", false);
    ASSERT_FALSE(refused);
    // The unmerged refusal gets its own message constant, so a caller can offer forcing. git's
    // words still appear in stderr_text.
    EXPECT_EQ(exec_of(refused.error()).message, kBranchNotFullyMerged);
    EXPECT_NE(exec_of(refused.error()).stderr_text.find("not fully merged"), std::string::npos);
    ASSERT_TRUE(delete_branch(repo, "unmerged", true));
    EXPECT_EQ(git_out(repo, "branch --list merged unmerged"), "");

    EXPECT_EQ(exec_of(delete_branch(repo, "", true).error()).message,
              "Branch name cannot be empty");
    // A path starting with '-' is refused, so it can never be read by git as an option such as -C.
    EXPECT_EQ(exec_of(delete_branch("-C", "x", true).error()).message,
              "Path cannot start with '-'");
}

// git words its refusal in the user's language; the refusal of an unmerged branch is told
// apart from every other failure whatever that language is, so the user can still force it.
TEST(BranchOpsTest, UnmergedRefusalIsToldInEveryLanguage) {
    // ScopedLocale switches the locale for each iteration. Under these locales git's English
    // phrase "not fully merged" must be absent, so the refusal cannot be recognised by matching
    // that phrase.
    for (const std::string locale : {"de_DE.UTF-8", "fr_FR.UTF-8"}) {
        SCOPED_TRACE(locale);
        ScopedLocale speaking(locale);
        TempDir dir;
        // The setup also adds the linked worktree ../busy with branch "busy" checked out there.
        // git refuses to delete a branch that is checked out, and forcing does not change that.
        const std::string repo = repo_with_remote(dir);
        // "pushed-not": merged into HEAD but not into its upstream, which git refuses too.
        sh("git switch -q -c unmerged && git commit -q --allow-empty -m u && "
           "git switch -q -c pushed-not main && git commit -q --allow-empty -m p && "
           "git branch -q -u origin/main && git switch -q main && git merge -q --ff-only "
           "pushed-not && git worktree add -q -b busy ../busy && "
           "git -C ../busy commit -q --allow-empty -m b",
           repo);
        for (const std::string branch : {"unmerged", "pushed-not"}) {
            auto refused = delete_branch(repo, branch, false);
            ASSERT_FALSE(refused) << branch;
            EXPECT_EQ(exec_of(refused.error()).message, kBranchNotFullyMerged) << branch;
            // git spoke the locale, and its words are kept for the user to read.
            const std::string said = exec_of(refused.error()).stderr_text;
            // The localised text must still name the branch, while the English phrase must not
            // appear.
            EXPECT_NE(said.find(branch), std::string::npos) << said;
            EXPECT_EQ(said.find("not fully merged"), std::string::npos) << said;
            // The forced delete succeeds, and the branch --list check after the loop confirms both
            // branches are gone.
            ASSERT_TRUE(delete_branch(repo, branch, true)) << branch;
        }
        // Refusals for other reasons stay git's failure: forcing would not help them.
        for (const std::string branch : {"busy", "no-such-branch"})
            EXPECT_EQ(exec_of(delete_branch(repo, branch, false).error()).message,
                      "Command git failed")
                << branch;
        // A fresh TempDir per locale means each iteration starts from a new repository.
        EXPECT_EQ(git_out(repo, "branch --list unmerged pushed-not"), "");
    }
}

TEST(BranchOpsTest, ReflogExpressionsNeverReachGitAsBranchNames) {
    TempDir dir;
    const std::string repo = repo_with_remote(dir);
    // "@{-1}" is the previously checked-out branch to git: deleting it would delete "previous".
    sh("git switch -q -c previous && git switch -q main", repo);
    // delete, switch and create all reject "@{" before git runs, so git never gets to resolve
    // "@{-1}" to "previous".
    const std::string message = "Branch name contains invalid sequence: '@{'";
    EXPECT_EQ(exec_of(delete_branch(repo, "@{-1}", true).error()).message, message);
    EXPECT_EQ(exec_of(switch_branch(repo, "@{-1}").error()).message, message);
    EXPECT_EQ(exec_of(create_branch(repo, "x@{1}", std::nullopt).error()).message, message);
    // git branch lists a branch that is not checked out with two leading blanks. "previous"
    // surviving and main staying current show that no call reached git.
    EXPECT_EQ(git_out(repo, "branch --list previous"), "  previous");
    EXPECT_EQ(current_branch(repo), "main");
}

TEST(BranchOpsTest, SwitchToARemoteBranchUsesOrCreatesTheLocalOne) {
    TempDir dir;
    const std::string repo = repo_with_remote(dir);

    // No local feature: a tracking one is created.
    ASSERT_TRUE(switch_branch(repo, "origin/feature"));
    // The remote prefix is dropped, so "origin/feature" lands on a local branch named "feature".
    EXPECT_EQ(current_branch(repo), "feature");
    // The created branch has origin/feature as its upstream.
    EXPECT_EQ(git_out(repo, "rev-parse --abbrev-ref feature@{upstream}"), "origin/feature");

    // A local feature that differs from the remote one is switched to as it is.
    sh("git switch -q main && git branch -q -f feature main", repo);
    // Local feature now points at main's commit, unlike origin/feature. The switch keeps it there
    // rather than resetting it to the remote.
    ASSERT_TRUE(switch_branch(repo, "origin/feature"));
    EXPECT_EQ(current_branch(repo), "feature");
    EXPECT_EQ(git_out(repo, "rev-parse HEAD"), git_out(repo, "rev-parse main"));

    ASSERT_TRUE(switch_branch(repo, "main"));
    EXPECT_EQ(current_branch(repo), "main");
}

TEST(BranchOpsTest, SwitchReportsItsOwnFailureWhenNoRemoteBranchIsMeant) {
    TempDir dir;
    const std::string repo = repo_with_remote(dir);
    // team/x changes file.txt, which has local changes on main; a branch x exists too.
    sh("echo base > file.txt && git add file.txt && git commit -q -m base && git branch x && "
       "git switch -q -c team/x && echo team > file.txt && git commit -q -am team && "
       "git switch -q main && echo local > file.txt",
       repo);

    // stderr_part is text from git's own stderr that must appear, which shows git's error was
    // passed through unchanged.
    struct Case {
        std::string name;
        std::string stderr_part;
    };
    // "team/x" is a local branch whose switch fails on the local change to file.txt, and git's
    // overwrite error must be reported. "origin/" has no branch part, "nowhere/feature" names no
    // remote, and "nobranch" exists nowhere.
    const Case cases[] = {
        {"team/x", "would be overwritten"},
        {"origin/", "origin/"},
        {"nowhere/feature", "nowhere/feature"},
        {"nobranch", "nobranch"},
    };
    for (const auto& c : cases) {
        auto result = switch_branch(repo, c.name);
        ASSERT_FALSE(result) << c.name;
        EXPECT_EQ(exec_of(result.error()).message, "Command git failed") << c.name;
        EXPECT_NE(exec_of(result.error()).stderr_text.find(c.stderr_part), std::string::npos)
            << c.name << ": " << exec_of(result.error()).stderr_text;
        // Every failure leaves main checked out.
        EXPECT_EQ(current_branch(repo), "main") << c.name;
    }
    // None of the failed attempts created a "feature" or "nowhere" branch.
    EXPECT_EQ(git_out(repo, "branch --list feature nowhere"), "");
    // The ':' is refused by the name rule before git runs.
    EXPECT_EQ(exec_of(switch_branch(repo, "a:b").error()).message,
              "Branch name contains invalid character: ':'");
}

TEST(BranchOpsTest, ASwitchWhosePostCheckoutHookFailsSucceedsWithItsWarning) {
    TempDir dir;
    const std::string repo = repo_with_remote(dir);
    // The hook writes to stderr and exits with 1. git runs post-checkout after the checkout, so
    // the switch has already happened when it fails.
    ostrel::testing::write_file(dir.path() / "hooks" / "post-checkout",
                                "#!/bin/sh\necho 'hook says no' >&2\nexit 1\n");
    std::filesystem::permissions(dir.path() / "hooks" / "post-checkout",
                                 std::filesystem::perms::owner_all);
    // core.hooksPath makes git run hooks from the directory outside the repository.
    sh("git branch side && git config core.hooksPath " + dir.str() + "/hooks", repo);

    struct Case {
        const char* name;
        const char* lands_on;
    };
    // Both a plain local switch and a remote switch that creates a tracking branch must succeed
    // and carry the hook's failure and its stderr as a warning.
    for (const Case c : {Case{"side", "side"}, Case{"origin/feature", "feature"}}) {
        const auto switched = switch_branch(repo, c.name);
        // fmt_git_error prints the error when the assertion fails.
        ASSERT_TRUE(switched) << c.name << ": " << fmt_git_error(switched.error());
        EXPECT_EQ(current_branch(repo), c.lands_on);
        ASSERT_TRUE(switched->warning) << c.name;
        EXPECT_NE(switched->warning->find("post-checkout hook failed"), std::string::npos);
        EXPECT_NE(switched->warning->find("hook says no"), std::string::npos) << *switched->warning;
    }
    // A switch that did not happen stays a failure, whatever the hook would have said.
    const auto refused = switch_branch(repo, "nobranch");
    ASSERT_FALSE(refused);
    // "nobranch" fails before any checkout, so "feature", from the last case, is still checked
    // out.
    EXPECT_EQ(current_branch(repo), "feature");

    sh("git config --unset core.hooksPath", repo);
    const auto plain = switch_branch(repo, "main");
    ASSERT_TRUE(plain);
    // Without the hook, a successful switch has no warning.
    EXPECT_EQ(plain->warning, std::nullopt);
}
