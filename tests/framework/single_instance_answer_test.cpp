// A second start counts its hand-over done only when the running instance answered it:
// connections that hold the running instance's socket do not swallow it, and a running
// instance that never answers is reported once the time is up.
#include "framework/single_instance.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <glib.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>

#include "support/test_env.h"

namespace ostrel::framework {
namespace {

using namespace std::chrono_literals;

class SingleInstanceAnswerTest : public ::testing::Test {
  protected:
    void SetUp() override { std::filesystem::create_directory(scratch.path() / "run"); }
    InstancePaths paths() const {
        return instance_paths((scratch.path() / "run").string(), "com.fenmarsh.ostrel");
    }
    sockaddr_un socket_address() const {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, paths().socket.c_str());
        return address;
    }
    int connect_client() const {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_un address = socket_address();
        EXPECT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
        return fd;
    }
    // A second start on its own thread, while this thread turns the running one's loop.
    template <class Turn>
    std::pair<SingleInstanceGuard::Outcome, std::optional<std::string>> second_start(
        std::chrono::milliseconds timeout, Turn turn) const {
        SingleInstanceGuard second(paths(), [](const SecondStart&) {});
        auto done = std::async(std::launch::async, [&] {
            return second.start({"/second", {"ostrel", "--flag"}}, timeout);
        });
        while (done.wait_for(1ms) != std::future_status::ready) {
            turn();
        }
        const auto outcome = done.get();
        return {outcome, second.unanswered()};
    }
    ostrel::testing::TempDir scratch;
};

TEST_F(SingleInstanceAnswerTest, ConnectionsThatHoldTheSocketDoNotSwallowASecondStart) {
    std::vector<std::string> received;
    SingleInstanceGuard running(paths(),
                                [&](const SecondStart& s) { received.push_back(s.folder); });
    ASSERT_EQ(running.start({"/first", {}}), SingleInstanceGuard::Outcome::Running);
    std::vector<int> holders;
    for (std::size_t i = 0; i < kMaxConnections; ++i) {
        holders.push_back(connect_client());  // connected, sending nothing
    }
    for (int turn = 0; turn < 50; ++turn) {
        g_main_context_iteration(nullptr, FALSE);
    }
    const auto [outcome, unanswered] =
        second_start(20s, [] { g_main_context_iteration(nullptr, FALSE); });
    EXPECT_EQ(outcome, SingleInstanceGuard::Outcome::HandedOver);
    EXPECT_EQ(unanswered, std::nullopt);
    EXPECT_EQ(received, std::vector<std::string>{"/second"});
    for (int fd : holders) {
        close(fd);
    }
}

TEST_F(SingleInstanceAnswerTest, AnUnansweredHandOverIsTriedAgainAndReportedWhenTheTimeIsUp) {
    // A running instance that takes every connection and closes it unanswered, as one whose
    // connections are all taken does, counting them.
    const int lock = open(paths().lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const sockaddr_un address = socket_address();
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    int accepted = 0;
    const auto [outcome, unanswered] = second_start(600ms, [&] {
        for (int fd; (fd = accept(listener, nullptr, nullptr)) >= 0; ++accepted) {
            close(fd);
        }
    });
    EXPECT_EQ(outcome, SingleInstanceGuard::Outcome::HandedOver);  // ends with 0 all the same
    ASSERT_TRUE(unanswered);
    EXPECT_TRUE(unanswered->starts_with(
        "the running instance did not take the hand-over within 600 ms (it closed the connection"))
        << *unanswered;
    EXPECT_GE(accepted, 3);  // tried again, not once

    // One that takes the connection into its backlog and never answers: the same report.
    SingleInstanceGuard second(paths(), [](const SecondStart&) {});
    EXPECT_EQ(second.start({"/second", {}}, 300ms), SingleInstanceGuard::Outcome::HandedOver);
    EXPECT_EQ(second.unanswered(),
              "the running instance did not take the hand-over within 300 ms (it did not answer)");
    close(listener);
    close(lock);
}

}  // namespace
}  // namespace ostrel::framework
