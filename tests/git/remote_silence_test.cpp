// A remote that accepts the connection and never says anything: fetch, pull and push end with
// the transport's error within the silence limit, and leave no process behind.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "git/remote_ops.h"
#include "git/remote_silence.h"
#include "support/test_env.h"

using namespace ostrel::git;
using ostrel::testing::sh;
using ostrel::testing::TempDir;
namespace fs = std::filesystem;

namespace {

// A loopback socket that completes connections (the kernel accepts them into its backlog) and
// never sends or reads a byte.
class SilentListener {
  public:
    SilentListener() {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(fd_, reinterpret_cast<sockaddr*>(&address), length);
        listen(fd_, 16);
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~SilentListener() { close(fd_); }
    int port() const { return port_; }

  private:
    int fd_ = -1;
    int port_ = 0;
};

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

}  // namespace

TEST_F(RemoteSilenceTest, ASilentRemoteEndsTheRunWithAnErrorAndNoChildLeft) {
    SilentListener listener;
    const std::string port = std::to_string(listener.port());
    struct Transport {
        std::string url, error;
    };
    const Transport transports[] = {
        {"ssh://git@127.0.0.1:" + port + "/r.git", "timed out"},
        {"http://127.0.0.1:" + port + "/r.git", "too slow"},
    };
    for (const auto& transport : transports) {
        sh("git config remote.origin.url " + transport.url +
               " && git config branch.main.remote origin && git config branch.main.merge "
               "refs/heads/main",
           repo);
        for (auto op : {git_fetch, git_pull, git_push}) {
            SCOPED_TRACE(transport.url);
            const auto started = std::chrono::steady_clock::now();
            auto run = std::async(std::launch::async, [&] { return op(repo); });
            // Far beyond the short limit, far below forever.
            const bool answered =
                run.wait_for(std::chrono::seconds(kShortLimit * 30)) == std::future_status::ready;
            if (!answered) {
                for (pid_t pid : our_children())
                    kill(pid, SIGKILL);
            }
            const auto result = run.get();
            ASSERT_TRUE(answered) << "no answer from a silent remote";
            EXPECT_LT(std::chrono::steady_clock::now() - started,
                      std::chrono::seconds(kShortLimit * 15));
            ASSERT_FALSE(result);
            const auto& message = std::get<AuthFailed>(result.error()).message;
            EXPECT_NE(message.find(transport.error), std::string::npos) << message;
            EXPECT_EQ(children_left(), std::vector<std::string>{});
        }
    }
}

TEST_F(RemoteSilenceTest, LimitsTheUserSetAreKept) {
    struct Case {
        const char* name;
        std::string setup;
        const char* env_name;
        std::vector<std::string> expected;  // the variables given to git
    };
    const Case cases[] = {
        {"none set",
         "",
         nullptr,
         {"GIT_SSH_COMMAND=ssh -o ConnectTimeout=2 -o ServerAliveInterval=1 -o "
          "ServerAliveCountMax=4",
          "GIT_HTTP_LOW_SPEED_LIMIT=1", "GIT_HTTP_LOW_SPEED_TIME=2"}},
        {"core.sshCommand",
         "&& git config core.sshCommand 'ssh -o ConnectTimeout=300'",
         nullptr,
         {"GIT_HTTP_LOW_SPEED_LIMIT=1", "GIT_HTTP_LOW_SPEED_TIME=2"}},
        {"GIT_SSH_COMMAND",
         "",
         "GIT_SSH_COMMAND",
         {"GIT_HTTP_LOW_SPEED_LIMIT=1", "GIT_HTTP_LOW_SPEED_TIME=2"}},
        {"GIT_SSH", "", "GIT_SSH", {"GIT_HTTP_LOW_SPEED_LIMIT=1", "GIT_HTTP_LOW_SPEED_TIME=2"}},
        {"http.lowSpeedTime",
         "&& git config http.lowSpeedTime 600",
         nullptr,
         {"GIT_SSH_COMMAND=ssh -o ConnectTimeout=2 -o ServerAliveInterval=1 -o "
          "ServerAliveCountMax=4"}},
        {"a URL's http.lowSpeedLimit",
         "&& git config http.https://example.com/.lowSpeedLimit 9",
         nullptr,
         {"GIT_SSH_COMMAND=ssh -o ConnectTimeout=2 -o ServerAliveInterval=1 -o "
          "ServerAliveCountMax=4"}},
        {"GIT_HTTP_LOW_SPEED_TIME",
         "",
         "GIT_HTTP_LOW_SPEED_TIME",
         {"GIT_SSH_COMMAND=ssh -o ConnectTimeout=2 -o ServerAliveInterval=1 -o "
          "ServerAliveCountMax=4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir scratch;
        sh("git init -q . && true " + c.setup, scratch.path());
        if (c.env_name)
            setenv(c.env_name, "mine", 1);
        const auto limits = silence_limits(scratch.str(), kShortLimit);
        if (c.env_name)
            unsetenv(c.env_name);
        std::vector<std::string> given;
        for (const auto& [name, value] : limits)
            given.push_back(name + "=" + value);
        EXPECT_EQ(given, c.expected);
    }
}

TEST_F(RemoteSilenceTest, WhatGitLeavesRunningInItsProcessGroupEndsWithIt) {
    // The user's own ssh command, which fails and leaves a process behind.
    const std::string ssh = dir.str() + "/ssh";
    ostrel::testing::write_file(ssh, "#!/bin/sh\nsleep 600 >/dev/null 2>&1 &\nexit 255\n");
    fs::permissions(ssh, fs::perms::owner_all);
    sh("git config core.sshCommand '" + ssh + "' && git config remote.origin.url ssh://h/r.git",
       repo);
    for (auto op : {git_fetch, git_pull, git_push}) {
        ASSERT_FALSE(op(repo));
        EXPECT_EQ(children_left(), std::vector<std::string>{});
    }
}
