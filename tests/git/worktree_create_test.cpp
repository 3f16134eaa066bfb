/*
 * Tests for creating worktrees. Template expansion and path resolution are checked first, then
 * create_worktree on a real repository host/u/app under a temporary ghq root. The cases cover
 * placement, the repository's template and post-create hook, hook outcomes, background processes,
 * git's post-checkout failure, argument checks, ghq and git failures, and failures that must leave
 * branches, settings and user files unchanged. The fixture sets GHQ_ROOT in SetUp and unsets it in
 * TearDown. configure stores the settings with set_repo_config before create_worktree reads them.
 */
#include "git/worktree_create.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>

#include "git/repo_config.h"
#include "git/worktrees.h"
#include "repo_fixture.h"
#include "support/background_sleep.h"

using namespace ostrel::git;
using ostrel::testing::exec_of;
using ostrel::testing::git_out;
using ostrel::testing::sh;
using ostrel::testing::TempDir;
namespace fs = std::filesystem;

namespace {

// A ghq root holding one repository, host/u/app, with one commit; GHQ_ROOT points the
// ghq stand-in at it for the test's lifetime.
class CreateWorktreeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("GHQ_ROOT", root.str().c_str(), 1);
        sh("git init -q host/u/app && git -C host/u/app commit -q --allow-empty -m init",
           root.path());
    }
    void TearDown() override { unsetenv("GHQ_ROOT"); }

    void configure(std::optional<std::string> path_template, std::optional<std::string> hook) {
        ASSERT_TRUE(set_repo_config(repo, {std::move(path_template), std::move(hook)}));
    }

    TempDir root;
    // repo is built from root's path, so root must stay declared above it.
    std::string repo = root.str() + "/host/u/app";
};

}  // namespace

TEST(WorktreeTemplateTest, PlaceholdersAreReplacedInTurn) {
    struct Case {
        std::string path_template, root, repo, branch, expected;
    };
    // {branch} is replaced after {ghq_root} and {repo}, over the text so far, so a {branch}
    // carried in by the root or the repo name is replaced too: root '/a{branch}' with branch b
    // gives '/ab/x'. Unknown placeholders stay as written.
    const Case cases[] = {
        {kDefaultWorktreeTemplate, "/g", "app", "feature/x", "/g/worktrees/app/feature/x"},
        {"{branch}-{branch}/{repo}", "/g", "app", "b", "b-b/app"},
        {"{ghq_root}/x", "/a{branch}", "app", "b", "/ab/x"},
        {"{ghq_root}/{repo}", "/g", "{branch}", "b", "/g/b"},
        {"/fixed", "/g", "app", "b", "/fixed"},
        {"{unknown}/{branch}", "/g", "app", "b", "{unknown}/b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(expand_worktree_template(c.path_template, c.root, c.repo, c.branch), c.expected)
            << c.path_template;
    }
    // Absolute paths are kept. Relative ones are joined to the repository without removing '..',
    // and a trailing slash on the repository is not doubled.
    EXPECT_EQ(resolve_worktree_path("/r/app", "/abs/wt"), "/abs/wt");
    EXPECT_EQ(resolve_worktree_path("/r/app", "../wt"), "/r/app/../wt");
    EXPECT_EQ(resolve_worktree_path("/r/app/", "wt"), "/r/app/wt");
}

TEST_F(CreateWorktreeTest, DefaultTemplatePlacesNewAndExistingBranchesUnderTheGhqRoot) {
    auto created = create_worktree(repo, "feature/x", true, std::string("main"));
    ASSERT_TRUE(created) << fmt_git_error(created.error());
    // Without a hook, the result is code 0 with empty output texts.
    EXPECT_EQ(to_json(*created).dump(), R"({"code":0,"stdout":"","stderr":""})");
    const std::string nested = root.str() + "/worktrees/app/feature/x";
    EXPECT_EQ(git_out(nested, "branch --show-current"), "feature/x");

    sh("git branch existing", repo);
    // For an existing branch the base is not used, so a base that names no branch does not fail.
    ASSERT_TRUE(create_worktree(repo, "existing", false, std::string("ignored-base")));
    EXPECT_EQ(git_out(root.str() + "/worktrees/app/existing", "branch --show-current"), "existing");

    // The same branch again: git refuses, its words come back.
    auto again = create_worktree(repo, "existing", false, std::nullopt);
    ASSERT_FALSE(again);
    EXPECT_EQ(exec_of(again.error()).message, "Command git failed");
    EXPECT_FALSE(exec_of(again.error()).stderr_text.empty());
}

TEST_F(CreateWorktreeTest, RelativeTemplateRunsTheHookInsideTheNewWorktree) {
    // The hook prints its working folder, then the two variables on one line without a line feed.
    configure("../wt-{branch}",
              "pwd; printf '%s|%s' \"$OSTREL_ROOT_PATH\" \"$OSTREL_WORKTREE_PATH\"");
    // The program's own working folder differs from the repository's.
    const fs::path saved = fs::current_path();
    fs::current_path(root.path());
    auto created = create_worktree(repo, "rel", true, std::nullopt);
    // The folder is restored before any ASSERT, so a failure cannot leave the process in root's
    // folder.
    fs::current_path(saved);

    ASSERT_TRUE(created) << fmt_git_error(created.error());
    const std::string worktree = repo + "/../wt-rel";
    EXPECT_EQ(git_out(root.str() + "/host/u/wt-rel", "branch --show-current"), "rel");
    // pwd shows the resolved folder host/u/wt-rel, so the hook runs inside the new worktree.
    // OSTREL_WORKTREE_PATH keeps the joined form repo/../wt-rel.
    EXPECT_EQ(created->stdout_text, root.str() + "/host/u/wt-rel\n" + repo + "|" + worktree);
    // The template was resolved against the repository, not the process's working folder, which
    // would have put wt-rel beside root.
    EXPECT_FALSE(fs::exists(root.path() / ".." / "wt-rel"));
}

TEST_F(CreateWorktreeTest, HookOutcomesComeBackAsTheyAre) {
    struct Case {
        std::string hook;
        std::string reply;
    };
    // Success keeps both streams untrimmed. A nonzero exit becomes HookScriptFailed with its code
    // and texts. A TERM signal gives 143, that is 128 + 15, and the 0xFF byte arrives as U+FFFD.
    const Case cases[] = {
        {"printf 'done\\n\\n'; printf 'warn\\n' >&2",
         R"({"code":0,"stdout":"done\n\n","stderr":"warn\n"})"},
        {"echo out; echo bad >&2; exit 3",
         R"({"code":"HookScriptFailed","details":{"code":3,"stderr":"bad\n","stdout":"out\n"}})"},
        {"printf '\\377'; kill -TERM $$",
         R"({"code":"HookScriptFailed","details":{"code":143,"stderr":"","stdout":"�"}})"},
    };
    int n = 0;
    for (const auto& c : cases) {
        configure(std::nullopt, c.hook);
        // A new branch for each case, so git never refuses a branch that is already checked out.
        const std::string branch = "hook" + std::to_string(++n);
        auto created = create_worktree(repo, branch, true, std::nullopt);
        EXPECT_EQ(created ? to_json(*created).dump() : git_error_to_json(created.error()).dump(),
                  c.reply);
        // Nothing is rolled back: the worktree stays whatever the hook did.
        EXPECT_TRUE(fs::exists(root.path() / "worktrees" / "app" / branch / ".git")) << branch;
    }
}

TEST_F(CreateWorktreeTest, AHookThatLeavesABackgroundProcessAnswersWhenItExits) {
    // The background sleep inherits the hook's output pipes; the hook then writes more than
    // a pipe holds.
    const std::string pid_file = root.str() + "/background.pid";
    // The hook starts a background sleep, records its pid, then writes 200000 bytes, more than a
    // pipe holds, before its last line.
    configure(std::nullopt, "sleep " + std::to_string(ostrel::testing::kBackgroundSleep.count()) +
                                " & echo $! >'" + pid_file +
                                "'; head -c 200000 /dev/zero | tr '\\0' x; echo started");
    const auto start = std::chrono::steady_clock::now();
    auto created = create_worktree(repo, "background", true, std::nullopt);
    // Only the call is timed, so the check below shows the answer came when the hook exited, not
    // when the sleep closed the inherited pipes.
    const auto took = std::chrono::steady_clock::now() - start;
    ostrel::testing::BackgroundSleep background(pid_file);

    ASSERT_TRUE(created) << fmt_git_error(created.error());
    // All 200000 bytes arrive, so the output was read while the hook was still writing it.
    EXPECT_EQ(created->stdout_text, std::string(200000, 'x') + "started\n");
    EXPECT_TRUE(background.running()) << "neither waited for nor stopped";
    EXPECT_LT(took, ostrel::testing::kAnswerWithoutWaiting);
}

TEST_F(CreateWorktreeTest, AWorktreeGitMadeBeforeItsOwnHookFailedIsReportedAsCreated) {
    // Git's post-checkout hook fails once the checkout is done, as a missing git-lfs does.
    ostrel::testing::write_file(
        root.path() / "host/u/app/.git/hooks/post-checkout",
        "#!/bin/sh\necho 'git-lfs was not found on your path' >&2\nexit 2\n");
    // Without the execute bit, git would not run the hook.
    sh("chmod +x .git/hooks/post-checkout", repo);
    const std::string marker = root.str() + "/post-create-ran";
    struct Case {
        std::string branch;
        std::optional<std::string> hook;
        std::string hook_note;
    };
    const Case cases[] = {
        {"lfs-a", std::nullopt, ""},
        {"lfs-b", "touch '" + marker + "'", "; the post-create hook was not run"}};
    for (const Case& c : cases) {
        configure(std::nullopt, c.hook);
        auto created = create_worktree(repo, c.branch, true, std::nullopt);
        ASSERT_TRUE(created) << fmt_git_error(created.error());
        const std::string path = root.str() + "/worktrees/app/" + c.branch;
        const std::string warning = created->warning.value_or("");
        // The warning starts with a fixed sentence naming the path, plus a note when a post-create
        // hook was configured but skipped; git's stderr follows after the colon and line feed.
        EXPECT_TRUE(warning.starts_with("The worktree was created at " + path +
                                        ", but git then reported a failure (its post-checkout "
                                        "hook failed)" +
                                        c.hook_note + ":\n"))
            << warning;
        EXPECT_NE(warning.find("git-lfs was not found on your path"), std::string::npos);
        EXPECT_EQ(to_json(*created)["code"], 0);
        EXPECT_EQ(git_out(path, "branch --show-current"), c.branch);
        // The marker never appears, so the post-create hook is skipped once git has reported the
        // failure.
        EXPECT_FALSE(fs::exists(marker));

        // The worktree is there now: asking again is git's plain refusal.
        auto again = create_worktree(repo, c.branch, false, std::nullopt);
        ASSERT_FALSE(again);
        EXPECT_EQ(exec_of(again.error()).message, "Command git failed");
    }
    auto listed = list_worktrees(repo);
    ASSERT_TRUE(listed);
    // One linked worktree per case is listed; the main worktree is not counted.
    EXPECT_EQ(listed->size(), 2u);
}

TEST_F(CreateWorktreeTest, ArgumentsAreCheckedBeforeAnythingRuns) {
    struct Case {
        std::string repo_path, branch;
        bool new_branch;
        std::optional<std::string> base;
        std::string message;
    };
    // Path errors come before base errors (' ' with HEAD~1). The base is checked by branch-name
    // rules, so '~' and '' are refused. A base is checked even for an existing branch, where it is
    // otherwise unused.
    const Case cases[] = {
        {repo, "a b", true, std::nullopt, "Branch name contains invalid character: ' '"},
        {" ", "ok", true, std::string("HEAD~1"), "Path cannot be empty"},
        {"-r", "ok", true, std::nullopt, "Path cannot start with '-'"},
        {repo, "ok", true, std::string("HEAD~1"), "Branch name contains invalid character: '~'"},
        {repo, "ok", true, std::string(""), "Branch name cannot be empty"},
        {repo, "ok", false, std::string("-x"), "Branch name cannot start with '-'"},
    };
    for (const auto& c : cases) {
        auto created = create_worktree(c.repo_path, c.branch, c.new_branch, c.base);
        ASSERT_FALSE(created) << c.message;
        EXPECT_EQ(exec_of(created.error()).message, c.message);
        // All refusals carry an empty stderr, since no process ran.
        EXPECT_EQ(exec_of(created.error()).stderr_text, "");
    }
    // No worktrees folder was made, so no case got as far as creating one.
    EXPECT_FALSE(fs::exists(root.path() / "worktrees"));

    // A commit hash is a valid base.
    ASSERT_TRUE(create_worktree(repo, "from-hash", true, git_out(repo, "rev-parse HEAD")));
}

TEST_F(CreateWorktreeTest, GhqAndGitFailuresAreReplied) {
    // A template without {ghq_root} still needs ghq.
    configure(root.str() + "/fixed", std::nullopt);
    {
        TempDir bin;
        // Inside this block PATH has git but no ghq, so the root cannot be asked for.
        ostrel::testing::ScopedPath path(ostrel::testing::path_with_only(bin, {"git"}));
        auto no_ghq = create_worktree(repo, "a", true, std::nullopt);
        ASSERT_FALSE(no_ghq);
        EXPECT_EQ(exec_of(no_ghq.error()).message, "Failed to execute ghq: program not found");
    }
    // No branch 'a' was made, so the ghq failure came before git ran.
    EXPECT_EQ(git_out(repo, "branch --list a"), "");

    // Without {branch} every branch gets the same folder: the second one fails in git.
    ASSERT_TRUE(create_worktree(repo, "a", true, std::nullopt));
    auto taken = create_worktree(repo, "b", true, std::nullopt);
    ASSERT_FALSE(taken);
    // 'b' is sent to the same folder, which now holds a's worktree.
    EXPECT_NE(exec_of(taken.error()).stderr_text.find("already exists"), std::string::npos);

    // 'c' exists neither locally nor on a remote, so git fails.
    auto unknown = create_worktree(repo, "c", false, std::nullopt);
    ASSERT_FALSE(unknown);
    EXPECT_EQ(exec_of(unknown.error()).message, "Command git failed");
}

TEST_F(CreateWorktreeTest, AFolderHoldingTheUsersFilesLeavesNoNewBranchBehind) {
    const fs::path notes = root.path() / "worktrees" / "app" / "taken" / "notes.txt";
    ostrel::testing::write_file(notes, "mine\n");
    const std::string branches = git_out(repo, "for-each-ref refs/heads");

    auto refused = create_worktree(repo, "taken", true, std::string("main"));
    ASSERT_FALSE(refused);
    EXPECT_NE(exec_of(refused.error()).stderr_text.find("already exists"), std::string::npos);
    // The branch that -b would have made is not left behind after git refused the folder.
    EXPECT_EQ(git_out(repo, "for-each-ref refs/heads"), branches);
    EXPECT_EQ(sh("cat notes.txt", notes.parent_path()), "mine\n");

    // Once the user has moved the folder, the same call succeeds.
    fs::rename(notes.parent_path(), root.path() / "moved");
    ASSERT_TRUE(create_worktree(repo, "taken", true, std::string("main")));
}

TEST_F(CreateWorktreeTest, AnExistingRemoteBranchLeavesNoLocalBranchWhenTheFolderIsRefused) {
    // A remote-tracking ref is written directly; the remote's URL is never contacted.
    sh("git remote add origin ../elsewhere.git && git update-ref refs/remotes/origin/topic HEAD",
       repo);
    const fs::path notes = root.path() / "worktrees" / "app" / "topic" / "notes.txt";
    ostrel::testing::write_file(notes, "mine\n");
    const std::string branches = git_out(repo, "for-each-ref refs/heads");
    // The settings are read before the call, so any tracking entries written for topic would show
    // as a change.
    const std::string settings = git_out(repo, "config --local --list");

    auto refused = create_worktree(repo, "topic", false, std::nullopt);
    ASSERT_FALSE(refused);
    EXPECT_NE(exec_of(refused.error()).stderr_text.find("already exists"), std::string::npos);
    EXPECT_EQ(git_out(repo, "for-each-ref refs/heads"), branches);
    EXPECT_EQ(git_out(repo, "config --local --list"), settings);
    EXPECT_EQ(sh("cat notes.txt", notes.parent_path()), "mine\n");

    // Once the folder is free, git makes the tracking branch as before.
    fs::rename(notes.parent_path(), root.path() / "moved");
    ASSERT_TRUE(create_worktree(repo, "topic", false, std::nullopt));
    // The merge setting shows git made topic as a tracking branch of origin/topic.
    EXPECT_EQ(git_out(repo, "config branch.topic.merge"), "refs/heads/topic");
}

namespace {

// What is at a new worktree's folder before the creation.
enum class Target { Absent, EmptyFolder, FolderWithFile, File };
// Indexed by the Target value, so the order must match the enum.
const char* const kTargetNames[] = {"absent", "empty folder", "folder with a file", "file"};

// A ref listing without the line of one branch.
std::string without_branch(const std::string& listing, const std::string& branch) {
    std::istringstream lines(listing);
    std::string kept;
    for (std::string line; std::getline(lines, line);) {
        // for-each-ref lines end in a tab and the ref name. Lines are rejoined without a final
        // line feed, matching git_out's trimmed output.
        if (!line.ends_with("\trefs/heads/" + branch))
            kept += (kept.empty() ? "" : "\n") + line;
    }
    return kept;
}

std::string file_text(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST_F(CreateWorktreeTest, AFailedCreationChangesNoBranchAndNoFile) {
    // Every kind of target, for a new and an existing branch that exists locally, only as a
    // remote branch or not at all, with random names, bases and order: a failure leaves the
    // branches (names and commits), the repository's settings and the user's files as they
    // were; a success adds only the branch asked for.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // A second commit makes older differ from main; origin only holds remote-tracking refs written
    // by update-ref.
    sh("git commit -q --allow-empty -m second && git branch older HEAD~1 && "
       "git remote add origin ../elsewhere.git",
       repo);
    enum class Exists { Locally, OnlyRemotely, Not };
    struct Round {
        Target target;
        bool new_branch;
        Exists exists;
    };
    // 4 targets times 2 branch modes times 3 kinds of existence give 24 rounds.
    std::vector<Round> rounds;
    for (Target target :
         {Target::Absent, Target::EmptyFolder, Target::FolderWithFile, Target::File})
        for (bool new_branch : {true, false})
            for (Exists exists : {Exists::Locally, Exists::OnlyRemotely, Exists::Not})
                rounds.push_back({target, new_branch, exists});
    std::shuffle(rounds.begin(), rounds.end(), random);
    const std::optional<std::string> bases[] = {std::nullopt, "main", "older", "no-such-base"};

    int n = 0;
    for (const Round& round : rounds) {
        // The counter keeps names unique even when the random suffix repeats.
        const std::string branch =
            "b" + std::to_string(++n) + "-" + std::to_string(random() % 1000);
        SCOPED_TRACE(branch + ", " + kTargetNames[static_cast<int>(round.target)] +
                     (round.new_branch ? " new" : " existing") + " exists " +
                     std::to_string(static_cast<int>(round.exists)));
        // The leading space joins the start point onto the git commands below as a separate word.
        const std::string start = random() % 2 ? " older" : " main";
        if (round.exists == Exists::Locally)
            sh("git branch " + branch + start, repo);
        if (round.exists == Exists::OnlyRemotely)
            sh("git update-ref refs/remotes/origin/" + branch + start, repo);
        const fs::path folder = root.path() / "worktrees" / "app" / branch;
        const std::string text = std::to_string(random()) + "\n";
        if (round.target == Target::EmptyFolder)
            fs::create_directories(folder);
        if (round.target == Target::FolderWithFile)
            ostrel::testing::write_file(folder / "user.txt", text);
        if (round.target == Target::File)
            ostrel::testing::write_file(folder, text);
        const std::string before = git_out(repo, "for-each-ref refs/heads");
        const std::string settings = git_out(repo, "config --local --list");

        auto created = create_worktree(repo, branch, round.new_branch, bases[random() % 4]);
        const std::string after = git_out(repo, "for-each-ref refs/heads");
        // Only a success that makes a branch (a new one, or a local one git makes from the remote
        // one) may change the listing, and then only by that branch's line.
        if (created && (round.new_branch || round.exists == Exists::OnlyRemotely)) {
            EXPECT_NE(after, before);
            EXPECT_EQ(without_branch(after, branch), before);
        } else {
            EXPECT_EQ(after, before);
        }
        if (!created) {
            EXPECT_EQ(git_out(repo, "config --local --list"), settings);
        }
        // A file the user put at the target keeps its text whatever the outcome.
        if (round.target == Target::FolderWithFile) {
            EXPECT_EQ(file_text(folder / "user.txt"), text);
        } else if (round.target == Target::File) {
            EXPECT_EQ(file_text(folder), text);
        }
    }
}

TEST(PostCreateHookTest, AHookThatCannotStartIsAnExecError) {
    TempDir dir;
    // The third argument names a missing folder, so the hook cannot start there.
    auto result = run_post_create_hook("true", dir.str(), dir.str() + "/missing");
    ASSERT_FALSE(result);
    EXPECT_EQ(exec_of(result.error()).message, "Hook exec error");
    // The message is fixed, and the OS error text goes into stderr_text.
    EXPECT_EQ(exec_of(result.error()).stderr_text, "No such file or directory (os error 2)");
}
