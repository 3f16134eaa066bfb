#include "git/remote_ops.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include "remote_op_runs.h"
#include "support/test_env.h"

using namespace ostrel::git;
using ostrel::testing::sh;
using ostrel::testing::TempDir;

namespace {

// A bare remote with one commit on main, and two clones of it, "mine" and "theirs".
struct Remote {
    TempDir dir;
    std::string mine, theirs;
    Remote() {
        sh("git init -q --bare remote.git && git clone -q remote.git theirs 2>/dev/null && "
           "cd theirs && git commit -q --allow-empty -m init && git push -q origin main && "
           "cd .. && git clone -q remote.git mine",
           dir.path());
        mine = (dir.path() / "mine").string();
        theirs = (dir.path() / "theirs").string();
    }
};

std::string head_of(const std::string& repo, const std::string& rev) {
    return sh("git rev-parse " + rev, repo);
}

// A loopback port that nothing listens on.
int closed_port() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(s, reinterpret_cast<sockaddr*>(&address), length);
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    return ntohs(address.sin_port);
}

const std::string& auth_message(const GitError& e) {
    return std::get<AuthFailed>(e).message;
}

}  // namespace

TEST(RemoteOpsTest, FetchPullAndPushAnswerGitsOwnOutput) {
    Remote remote;
    auto up_to_date = git_pull(remote.mine);
    ASSERT_TRUE(up_to_date) << fmt_git_error(up_to_date.error());
    EXPECT_EQ(up_to_date->value, "Already up to date.\n");
    EXPECT_EQ(up_to_date->warning, std::nullopt);

    sh("git commit -q --allow-empty -m theirs && git push -q", remote.theirs);
    auto fetched = git_fetch(remote.mine);
    ASSERT_TRUE(fetched) << fmt_git_error(fetched.error());
    EXPECT_EQ(*fetched, "");  // git reports fetching on its standard error
    EXPECT_EQ(head_of(remote.mine, "origin/main"), head_of(remote.theirs, "main"));

    auto pulled = git_pull(remote.mine);
    ASSERT_TRUE(pulled);
    EXPECT_NE(pulled->value.find("Fast-forward"), std::string::npos) << pulled->value;
    EXPECT_EQ(pulled->value.back(), '\n');

    sh("git commit -q --allow-empty -m mine", remote.mine);
    auto pushed = git_push(remote.mine);
    ASSERT_TRUE(pushed) << fmt_git_error(pushed.error());
    EXPECT_EQ(head_of(remote.dir.str() + "/remote.git", "main"), head_of(remote.mine, "main"));
}

TEST(RemoteOpsTest, EveryGitFailureIsAuthFailedWithGitsStandardError) {
    Remote remote;
    sh("git switch -q -c lonely", remote.mine);
    auto no_upstream = git_push(remote.mine);
    ASSERT_FALSE(no_upstream);
    EXPECT_NE(auth_message(no_upstream.error()).find("has no upstream branch"), std::string::npos)
        << auth_message(no_upstream.error());
    EXPECT_EQ(auth_message(no_upstream.error()).back(), '\n');  // untrimmed

    TempDir plain;
    auto not_a_repo = git_fetch(plain.str());
    ASSERT_FALSE(not_a_repo);
    EXPECT_NE(auth_message(not_a_repo.error()).find("not a git repository"), std::string::npos);

    // Nothing listens there: git fails at once and never asks for anything.
    sh("git switch -q main && git remote set-url origin http://127.0.0.1:" +
           std::to_string(closed_port()) + "/r.git",
       remote.mine);
    for (const auto& op : ostrel::testing::remote_op_runs()) {
        const auto unreachable = op.run(remote.mine);
        ASSERT_TRUE(unreachable);
        EXPECT_NE(auth_message(*unreachable).find("127.0.0.1"), std::string::npos)
            << auth_message(*unreachable);
    }
}

TEST(RemoteOpsTest, GitRunsWithoutPromptsAndTheFolderAsGiven) {
    TempDir dir;
    ostrel::testing::write_file(dir.path() / "bin" / "git",
                                "#!/bin/sh\nprintf '[%s]' \"$@\" \"$GIT_TERMINAL_PROMPT\"\n"
                                "cat\nprintf ' \\n'\n");
    std::filesystem::permissions(dir.path() / "bin" / "git", std::filesystem::perms::owner_all);
    ostrel::testing::ScopedPath path((dir.path() / "bin").string() + ":/usr/bin:/bin");
    unsetenv("GIT_TERMINAL_PROMPT");

    EXPECT_EQ(*git_fetch(" /r "), "[-C][ /r ][fetch][--prune][0] \n");
    EXPECT_EQ(git_pull("/r")->value, "[-C][/r][pull][0] \n");
    EXPECT_EQ(*git_push("/r"), "[-C][/r][push][0] \n");
    setenv("GIT_TERMINAL_PROMPT", "0", 1);
}

TEST(RemoteOpsTest, RefusalsAndAMissingGitAreExecErrors) {
    struct Case {
        std::optional<GitError> failure;
        std::string message, stderr_text;
    };
    using ostrel::testing::failure_of;
    TempDir scratch;
    const Case refusals[] = {
        {failure_of(git_fetch("   ")), "Path cannot be empty", ""},
        {failure_of(git_fetch("-x")), "Path cannot start with '-'", ""},
    };
    for (const auto& c : refusals) {
        ASSERT_TRUE(c.failure);
        EXPECT_EQ(std::get<ExecError>(*c.failure).message, c.message);
    }
    ostrel::testing::ScopedPath no_git(ostrel::testing::path_with_only(scratch, {"sh"}));
    const Case missing[] = {
        {failure_of(git_fetch("/r")), "Fetch error", "program not found"},
        {failure_of(git_pull("/r")), "Pull error", "program not found"},
        {failure_of(git_push("/r")), "Push error", "program not found"},
    };
    for (const auto& c : missing) {
        ASSERT_TRUE(c.failure);
        EXPECT_EQ(std::get<ExecError>(*c.failure).message, c.message);
        EXPECT_EQ(std::get<ExecError>(*c.failure).stderr_text, c.stderr_text);
    }
}

namespace {

// `mine` and `theirs` each with a commit the other lacks; theirs is pushed. `same_line`
// makes both change the same line of f.txt, else they add different files.
void diverge(const Remote& remote, bool same_line) {
    sh("echo base > f.txt && git add f.txt && git commit -qm base && git push -q", remote.theirs);
    sh("git pull -q", remote.mine);
    const std::string change = same_line ? "echo " : "echo x > ";
    sh(change + (same_line ? "theirs > f.txt" : "theirs.txt") +
           " && git add -A && git commit -qm theirs && git push -q",
       remote.theirs);
    sh(change + (same_line ? "mine > f.txt" : "mine.txt") + " && git add -A && git commit -qm mine",
       remote.mine);
}

// Whether a merge or rebase is left in progress.
bool stopped_midway(const std::string& repo) {
    return std::filesystem::exists(repo + "/.git/rebase-merge") ||
           std::filesystem::exists(repo + "/.git/MERGE_HEAD");
}

}  // namespace

TEST(RemoteOpsTest, APullNeverWaitsForAnEditor) {
    TempDir scratch;
    const std::string pid_file = scratch.str() + "/editor.pid";
    const std::string editor = scratch.str() + "/editor";
    // An editor that never returns by itself; it leaves its pid so that the test can end it.
    ostrel::testing::write_file(editor,
                                "#!/bin/sh\necho $$ > '" + pid_file + "'\nexec sleep 600\n");
    std::filesystem::permissions(editor, std::filesystem::perms::owner_all);
    struct Case {
        const char* name;
        std::string config;
        std::vector<std::pair<std::string, std::string>> env;
    };
    const Case cases[] = {
        {"interactive rebase, EDITOR", "pull.rebase interactive", {{"EDITOR", editor}}},
        {"interactive rebase, GIT_SEQUENCE_EDITOR",
         "pull.rebase interactive",
         {{"GIT_SEQUENCE_EDITOR", editor}}},
        {"merge with GIT_MERGE_AUTOEDIT",
         "pull.rebase false",
         {{"GIT_MERGE_AUTOEDIT", "yes"}, {"GIT_EDITOR", editor}}},
        {"merge with --edit, core.editor",
         "pull.rebase false && git config branch.main.mergeOptions --edit && git config "
         "core.editor " +
             editor,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(pid_file);
        Remote remote;
        diverge(remote, false);
        sh("git config " + c.config, remote.mine);
        for (const auto& [name, value] : c.env)
            setenv(name.c_str(), value.c_str(), 1);
        auto pull = std::async(std::launch::async, [&] { return git_pull(remote.mine); });
        const bool answered = pull.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
        if (!answered && std::filesystem::exists(pid_file))
            kill(std::stoi(sh("cat '" + pid_file + "'")), SIGKILL);
        const auto pulled = pull.get();
        for (const auto& [name, value] : c.env)
            unsetenv(name.c_str());
        ASSERT_TRUE(answered) << "the pull waited for the editor";
        ASSERT_TRUE(pulled) << fmt_git_error(pulled.error());
        EXPECT_FALSE(std::filesystem::exists(pid_file));
        EXPECT_EQ(sh("git merge-base --is-ancestor origin/main HEAD && ls", remote.mine),
                  "f.txt\nmine.txt\ntheirs.txt\n");
        EXPECT_FALSE(stopped_midway(remote.mine));
    }
}

TEST(RemoteOpsTest, APullThatStopsOnAConflictSaysSo) {
    for (const std::string rebase : {"false", "true"}) {
        SCOPED_TRACE("pull.rebase " + rebase);
        Remote remote;
        diverge(remote, true);
        sh("git config pull.rebase " + rebase, remote.mine);
        const auto pulled = git_pull(remote.mine);
        ASSERT_FALSE(pulled);
        EXPECT_NE(auth_message(pulled.error()).find("CONFLICT (content): Merge conflict in f.txt"),
                  std::string::npos)
            << auth_message(pulled.error());
    }
}

TEST(RemoteOpsTest, APullWhoseStashedChangesComeBackWithConflictsSucceedsWithGitsWarning) {
    struct Case {
        const char* name;
        std::string config;
        bool same_line;  // the uncommitted edit and the pulled commit change the same line
        bool warned;
    };
    const Case cases[] = {
        {"rebase, conflicting", "pull.rebase true && git config rebase.autoStash true", true, true},
        {"merge, conflicting", "pull.rebase false && git config merge.autoStash true", true, true},
        {"rebase, clean", "pull.rebase true && git config rebase.autoStash true", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Remote remote;
        sh("printf 'a\\nb\\nc\\n' > f.txt && git add f.txt && git commit -qm base && git push -q",
           remote.theirs);
        sh("git pull -q && git config " + c.config +
               " && echo older > older.txt && git stash -q -u",
           remote.mine);
        sh("sed -i 1s/a/theirs/ f.txt && git commit -qam theirs && git push -q", remote.theirs);
        sh(std::string("sed -i ") + (c.same_line ? "1s/a/mine/" : "3s/c/mine/") + " f.txt",
           remote.mine);

        const auto pulled = git_pull(remote.mine);
        ASSERT_TRUE(pulled) << fmt_git_error(pulled.error());
        EXPECT_EQ(head_of(remote.mine, "HEAD"), head_of(remote.theirs, "HEAD"));
        ASSERT_EQ(pulled->warning.has_value(), c.warned);
        // The older entry stays where it was, below the user's changes.
        EXPECT_EQ(sh("git stash list --format=%s | wc -l", remote.mine), c.warned ? "2\n" : "1\n");
        if (c.warned) {
            EXPECT_NE(pulled->warning->find("Your changes are safe in the stash"),
                      std::string::npos)
                << *pulled->warning;
            EXPECT_EQ(sh("git status --porcelain f.txt", remote.mine), "UU f.txt\n");
        }
    }
}

TEST(RemoteOpsTest, CredentialsInARemoteUrlNeverReachTheReply) {
    Remote remote;
    sh("git remote set-url origin git://user:secret@127.0.0.1:1/r.git && "
       "git remote set-url --push origin git://user:s3cr%40t@127.0.0.1:1/r.git",
       remote.mine);
    for (const auto& op : ostrel::testing::remote_op_runs()) {
        SCOPED_TRACE(op.name);
        const auto failure = op.run(remote.mine);
        ASSERT_TRUE(failure);
        const std::string& message = auth_message(*failure);
        EXPECT_NE(message.find("user:***@127.0.0.1"), std::string::npos) << message;
        EXPECT_EQ(message.find("secret"), std::string::npos) << message;
        EXPECT_EQ(message.find("s3cr"), std::string::npos) << message;
    }
}
