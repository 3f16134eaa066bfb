// The one silence rule of git runs, on real transports against loopback servers, with a short
// limit injected: a run whose processes receive nothing from the network for the limit ends
// with a clear error and leaves no process holding its pipes, whatever the transport and the
// user's ssh command; one that receives keep-alives goes on; a shorter limit of the user's own
// is kept; a long-lived helper git starts (the credential cache) outlives the run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <thread>

#include "git/commit_detail.h"
#include "git/remote_ops.h"
#include "git/remote_silence.h"
#include "git/runner.h"
#include "remote_op_runs.h"
#include "support/silent_listener.h"
#include "support/smart_http_server.h"
#include "support/test_env.h"

using namespace ostrel::git;
using ostrel::testing::remote_op_runs;
using ostrel::testing::sh;
using ostrel::testing::SilentListener;
using ostrel::testing::SmartHttpServer;
using ostrel::testing::TempDir;
namespace fs = std::filesystem;

namespace {

// The processes this test process is parent of; as a subreaper it also inherits every
// descendant whose parent ended, so nothing started below it escapes the list.
std::vector<pid_t> our_children() {
    std::vector<pid_t> pids;
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        std::ifstream in(task.path() / "children");
        for (pid_t pid; in >> pid;)
            pids.push_back(pid);
    }
    return pids;
}

// Reaps the children as they end, for a while; gives the command lines of the ones still
// running after it.
std::vector<std::string> children_left() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
        while (waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (!our_children().empty() && std::chrono::steady_clock::now() < deadline);
    std::vector<std::string> left;
    for (pid_t pid : our_children()) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline");
        std::ostringstream command;
        command << in.rdbuf();
        left.push_back(std::to_string(pid) + ": " + command.str());
    }
    return left;
}

class RemoteSilenceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        prctl(PR_SET_CHILD_SUBREAPER, 1);
        set_remote_silence_seconds(kShortLimit);
        sh("git init -q repo && cd repo && git commit -q --allow-empty -m init", dir.path());
    }
    void TearDown() override { set_remote_silence_seconds(kRemoteSilenceSeconds); }

    static constexpr int kShortLimit = 2;
    TempDir dir;
    std::string repo = dir.str() + "/repo";
};

// Runs `op` as the page would, but gives up (ending what it started) far beyond the short
// limit, far below forever; gives its error, or fails the test when it did not answer.
template <class Run>
auto answer_within(std::chrono::seconds bound, Run op) -> decltype(op()) {
    auto run = std::async(std::launch::async, op);
    const bool answered = run.wait_for(bound) == std::future_status::ready;
    if (!answered) {
        for (pid_t pid : our_children())
            kill(pid, SIGKILL);
    }
    auto result = run.get();
    EXPECT_TRUE(answered) << "no answer from a silent remote";
    return result;
}

// The text of an error of any kind: AuthFailed's message, ExecError's stderr.
std::string error_text(const GitError& error) {
    if (const auto* auth = std::get_if<AuthFailed>(&error))
        return auth->message;
    return std::get<ExecError>(error).stderr_text;
}

}  // namespace

TEST_F(RemoteSilenceTest, ASilentRemoteEndsTheRunWhateverTheTransportAndTheUsersSshCommand) {
    SilentListener listener;
    const std::string port = std::to_string(listener.port());
    const std::string ssh_url = "ssh://git@127.0.0.1:" + port + "/r.git";
    struct Case {
        const char* name;
        std::string url, config;
        const char* ssh_env;  // GIT_SSH_COMMAND
    };
    const Case cases[] = {
        {"ssh", ssh_url, "", nullptr},
        {"the user's GIT_SSH_COMMAND", ssh_url, "", "ssh -o BatchMode=yes"},
        {"the user's core.sshCommand", ssh_url,
         "git config core.sshCommand 'ssh -i " + dir.str() + "/work'", nullptr},
        {"http", "http://127.0.0.1:" + port + "/r.git", "", nullptr},
        {"git", "git://127.0.0.1:" + port + "/r.git", "", nullptr},
    };
    for (const auto& c : cases) {
        sh("git config remote.origin.url " + c.url +
               " && git config branch.main.remote origin && git config branch.main.merge "
               "refs/heads/main && (git config --unset-all core.sshCommand || true)" +
               (c.config.empty() ? "" : " && " + c.config),
           repo);
        if (c.ssh_env)
            setenv("GIT_SSH_COMMAND", c.ssh_env, 1);
        for (const auto& op : remote_op_runs()) {
            SCOPED_TRACE(std::string(c.name) + ", " + op.name);
            const auto started = std::chrono::steady_clock::now();
            const auto failure =
                answer_within(std::chrono::seconds(kShortLimit * 30), [&] { return op.run(repo); });
            EXPECT_LT(std::chrono::steady_clock::now() - started,
                      std::chrono::seconds(kShortLimit * 15));
            ASSERT_TRUE(failure);
            const auto& message = std::get<AuthFailed>(*failure).message;
            EXPECT_NE(message.find(remote_silence_message()), std::string::npos) << message;
            EXPECT_EQ(message.find("may have taken") != std::string::npos,
                      std::string(op.name) == "push")
                << message;
            EXPECT_EQ(children_left(), std::vector<std::string>{});
        }
        if (c.ssh_env)
            unsetenv("GIT_SSH_COMMAND");
    }
}

TEST_F(RemoteSilenceTest, ALazyFetchOfAPartialCloneEndsToo) {
    // A commit that renames a file with an edit: showing it compares the two blobs, which a
    // clone without blobs fetches when it needs them.
    sh("git init -q --bare remote.git && git -C remote.git config uploadpack.allowFilter true && "
       "cd repo && seq 1 50 > f.txt && git add f.txt && git commit -qm f && git mv f.txt g.txt "
       "&& echo 51 >> g.txt && git commit -qam renamed && git push -q ../remote.git main && "
       "cd .. && git clone -q --filter=blob:none --no-checkout file://$PWD/remote.git partial",
       dir.path());
    SilentListener listener;
    const std::string partial = dir.str() + "/partial";
    sh("git remote set-url origin http://127.0.0.1:" + std::to_string(listener.port()) + "/r.git",
       partial);
    const auto bound = std::chrono::seconds(kShortLimit * 30);
    const auto shown = answer_within(bound, [&] {
        return run_git(partial, {"show", "HEAD:g.txt"});
    });
    ASSERT_FALSE(shown);
    EXPECT_NE(error_text(shown.error()).find(remote_silence_message()), std::string::npos)
        << error_text(shown.error());
    const auto detail = answer_within(bound, [&] { return get_commit_detail(partial, "HEAD"); });
    ASSERT_FALSE(detail);
    EXPECT_NE(error_text(detail.error()).find(remote_silence_message()), std::string::npos)
        << error_text(detail.error());
    EXPECT_EQ(children_left(), std::vector<std::string>{});
}

TEST_F(RemoteSilenceTest, KeepAlivesKeepAPushGoingAndAPushCutSaysTheRemoteMayHaveIt) {
    // git's receive-pack sends a keep-alive every 5 seconds while the pre-receive hook runs:
    // under a limit of 7 seconds, a hook of 18 seconds must not cut the push.
    constexpr int kLimit = 7;
    set_remote_silence_seconds(kLimit);
    sh("mkdir served && git init -q --bare served/r.git", dir.path());
    SmartHttpServer server(dir.path() / "served");
    sh("git remote add origin " + server.url("r.git") + " && git push -q -u origin main", repo);
    const fs::path hook = dir.path() / "served" / "r.git" / "hooks" / "pre-receive";
    ostrel::testing::write_file(hook, "#!/bin/sh\nsleep 18\n");
    fs::permissions(hook, fs::perms::owner_all);
    sh("git -C " + dir.str() + "/served/r.git config receive.keepAlive 5");
    sh("git commit -q --allow-empty -m second", repo);
    const auto pushed = answer_within(std::chrono::seconds(120), [&] { return git_push(repo); });
    ASSERT_TRUE(pushed) << fmt_git_error(pushed.error());
    EXPECT_EQ(sh("git -C " + dir.str() + "/served/r.git rev-parse main"),
              sh("git rev-parse main", repo));

    // Without keep-alives the same hook is silence: the push ends, and may have been taken.
    set_remote_silence_seconds(kShortLimit);
    sh("git -C " + dir.str() + "/served/r.git config receive.keepAlive 0");
    sh("git commit -q --allow-empty -m third", repo);
    const auto cut =
        answer_within(std::chrono::seconds(kShortLimit * 30), [&] { return git_push(repo); });
    ASSERT_FALSE(cut);
    const auto& message = std::get<AuthFailed>(cut.error()).message;
    EXPECT_NE(message.find(remote_silence_message() +
                           "The remote may have taken the push: fetch to see whether it did.\n"),
              std::string::npos)
        << message;
}

TEST_F(RemoteSilenceTest, AShorterLimitOfTheUsersOwnIsKept) {
    set_remote_silence_seconds(kRemoteSilenceSeconds);
    SilentListener listener;
    const std::string port = std::to_string(listener.port());
    struct Case {
        const char* name;
        std::string url, config, error;
    };
    const Case cases[] = {
        {"http.lowSpeedTime", "http://127.0.0.1:" + port + "/r.git",
         "http.lowSpeedLimit 1000 && git config http.lowSpeedTime 1", "too slow"},
        {"ssh's ConnectTimeout", "ssh://git@127.0.0.1:" + port + "/r.git",
         "core.sshCommand 'ssh -o ConnectTimeout=1'", "timed out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sh("git config remote.origin.url " + c.url + " && git config " + c.config, repo);
        const auto started = std::chrono::steady_clock::now();
        const auto fetched = answer_within(std::chrono::seconds(kRemoteSilenceSeconds),
                                           [&] { return git_fetch(repo); });
        EXPECT_LT(std::chrono::steady_clock::now() - started,
                  std::chrono::seconds(kRemoteSilenceSeconds / 2));
        ASSERT_FALSE(fetched);
        const auto& message = std::get<AuthFailed>(fetched.error()).message;
        EXPECT_NE(message.find(c.error), std::string::npos) << message;
        EXPECT_EQ(message.find(remote_silence_message()), std::string::npos) << message;
    }
}

TEST_F(RemoteSilenceTest, WhatGitLeavesRunningWithItsPipesEndsWithIt) {
    // The user's own ssh command, which fails and leaves a process behind that still writes to
    // git's standard error, as ssh does.
    const std::string ssh = dir.str() + "/ssh";
    ostrel::testing::write_file(ssh, "#!/bin/sh\nsleep 600 >/dev/null &\nexit 255\n");
    fs::permissions(ssh, fs::perms::owner_all);
    sh("git config core.sshCommand '" + ssh + "' && git config remote.origin.url ssh://h/r.git",
       repo);
    for (const auto& op : remote_op_runs()) {
        SCOPED_TRACE(op.name);
        ASSERT_TRUE(op.run(repo));
        EXPECT_EQ(children_left(), std::vector<std::string>{});
    }
}

TEST_F(RemoteSilenceTest, TheCredentialCacheGitStartsOutlivesTheRun) {
    sh("mkdir served && git init -q --bare served/r.git", dir.path());
    auto server = std::make_unique<SmartHttpServer>(dir.path() / "served", "tester:secret");
    const std::string asked = dir.str() + "/asked";
    const std::string askpass = dir.str() + "/askpass";
    ostrel::testing::write_file(askpass, "#!/bin/sh\necho \"$1\" >> '" + asked +
                                             "'\ncase \"$1\" in Username*) echo tester;; "
                                             "*) echo secret;; esac\n");
    fs::permissions(askpass, fs::perms::owner_all);
    const std::string socket = dir.str() + "/cache/socket";
    sh("git remote add origin " + server->url("r.git") +
           " && git config credential.helper "
           "'cache --socket " +
           socket + "'",
       repo);
    setenv("GIT_ASKPASS", askpass.c_str(), 1);
    std::vector<std::string> asks;
    for (int fetch = 0; fetch < 3; ++fetch) {
        const auto fetched = git_fetch(repo);
        EXPECT_TRUE(fetched) << fmt_git_error(fetched.error());
        asks.push_back(sh("wc -l < '" + asked + "'"));
    }
    unsetenv("GIT_ASKPASS");
    sh("git credential-cache --socket '" + socket + "' exit");
    server.reset();
    // Asked for the user and the password once, as plain git does.
    EXPECT_EQ(asks, (std::vector<std::string>{"2\n", "2\n", "2\n"}));
    EXPECT_EQ(children_left(), std::vector<std::string>{});
}
