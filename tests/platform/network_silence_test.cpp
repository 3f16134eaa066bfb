// What is taken for a wait on a silent network, on real processes connected to a loopback
// listener: a process group that holds a connection nobody speaks on and sleeps has waited once
// the limit is past; one that computes meanwhile, one the peer keeps talking to, and one with
// no connection have not.
#include "platform/network_silence.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <string>
#include <thread>

#include "support/silent_listener.h"

extern char** environ;

using ostrel::platform::NetworkSilence;
using ostrel::testing::SilentListener;

namespace {

constexpr std::chrono::milliseconds kLimit{1000};
constexpr std::chrono::milliseconds kLookInterval{100};

// `script` run by bash in a process group of its own, killed with the group when it goes.
class GroupRun {
  public:
    explicit GroupRun(const std::string& script) {
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        std::string texts[] = {"bash", "-c", script};
        char* argv[] = {texts[0].data(), texts[1].data(), texts[2].data(), nullptr};
        posix_spawnp(&pid_, "bash", nullptr, &attributes, argv, environ);
        posix_spawnattr_destroy(&attributes);
    }
    ~GroupRun() {
        kill(-pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    pid_t group() const { return pid_; }

  private:
    pid_t pid_ = 0;
};

// Looks at the group as a run's watch does, for `span`; gives how long it took until the
// watch said it had waited the limit, or absent when it never did.
std::optional<std::chrono::milliseconds> silence_seen(pid_t group, std::chrono::milliseconds span) {
    NetworkSilence silence(kLimit);
    const auto start = NetworkSilence::Clock::now();
    for (auto now = start; now - start < span; now = NetworkSilence::Clock::now()) {
        if (silence.waited_too_long(group, now))
            return std::chrono::duration_cast<std::chrono::milliseconds>(now - start);
        std::this_thread::sleep_for(kLookInterval);
    }
    return std::nullopt;
}

std::string connect_to(int port) {
    return "exec 3<>/dev/tcp/127.0.0.1/" + std::to_string(port) + "; ";
}

}  // namespace

TEST(NetworkSilenceTest, AGroupSleepingOnASilentConnectionHasWaitedOnceTheLimitIsPast) {
    SilentListener listener;
    GroupRun run(connect_to(listener.port()) + "sleep 60");
    const auto seen = silence_seen(run.group(), kLimit * 10);
    ASSERT_TRUE(seen);
    EXPECT_GE(*seen, kLimit);
}

TEST(NetworkSilenceTest, WorkOfItsOwnTrafficOrNoConnectionIsNoWait) {
    SilentListener silent;
    // A peer that sends a byte every tenth of a second on each connection it accepts.
    SilentListener talking;
    std::atomic<bool> done = false;
    std::thread talker([&] {
        const int connection = accept(talking.fd(), nullptr, nullptr);
        while (!done && connection >= 0 && send(connection, "k", 1, MSG_NOSIGNAL) == 1)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (connection >= 0)
            close(connection);
    });
    struct Case {
        const char* name;
        std::string script;
    };
    const Case cases[] = {
        {"computing", connect_to(silent.port()) + "while :; do :; done"},
        {"hearing from the peer", connect_to(talking.port()) + "sleep 60"},
        {"without a connection", "sleep 60"},
    };
    for (const auto& c : cases) {
        GroupRun run(c.script);
        EXPECT_FALSE(silence_seen(run.group(), kLimit * 3)) << c.name;
    }
    done = true;
    talker.join();
}
