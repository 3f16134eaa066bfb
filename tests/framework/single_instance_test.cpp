// The single-instance guard between real processes: hand-over of folder and arguments,
// the name freed on exit and after a crash, a held name without receiver, an unanswered
// hand-over.
#include "framework/single_instance.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

#include "support/test_env.h"

extern char** environ;

namespace ostrel::framework {
namespace {

namespace fs = std::filesystem;
using ostrel::testing::TempDir;
using Clock = std::chrono::steady_clock;
constexpr auto kPatience = std::chrono::seconds(20);

// One run of the probe program, its output collected in a file.
class Probe {
  public:
    Probe(const TempDir& scratch, const std::string& name, const std::vector<std::string>& extra,
          const fs::path& cwd = {}, int timeout_ms = 10'000)
        : output_(scratch.path() / (name + ".out")) {
        std::vector<std::string> args = {SINGLE_INSTANCE_PROBE, (scratch.path() / "run").string(),
                                         std::to_string(timeout_ms)};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output_.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (!cwd.empty()) {
            posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
        }
        EXPECT_EQ(posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Probe() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    // The first output line that starts with `prefix`; empty when none came in time.
    std::string wait_for_line(const std::string& prefix) const {
        for (const auto deadline = Clock::now() + kPatience; Clock::now() < deadline;) {
            std::ifstream in(output_);
            for (std::string line; std::getline(in, line);) {
                if (line.rfind(prefix, 0) == 0) {
                    return line;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return {};
    }

    // The exit code; -1 when the process did not end in time or ended by a signal.
    int wait_exit() {
        for (const auto deadline = Clock::now() + kPatience; Clock::now() < deadline;) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

    void send_signal(int signal_number) const { kill(pid_, signal_number); }

  private:
    fs::path output_;
    pid_t pid_ = -1;
};

class SingleInstanceTest : public ::testing::Test {
  protected:
    void SetUp() override { fs::create_directory(scratch.path() / "run"); }
    InstancePaths paths() const {
        return instance_paths((scratch.path() / "run").string(), "com.fenmarsh.ostrel");
    }
    TempDir scratch;
};

TEST_F(SingleInstanceTest, NamesComeFromTheIdentifier) {
    EXPECT_EQ(instance_paths("/run/user/7", "com.fenmarsh.ostrel").lock,
              "/run/user/7/com.fenmarsh.ostrel-sim");
    EXPECT_EQ(instance_paths("/run/user/7", "com.fenmarsh.ostrel").socket,
              "/run/user/7/com.fenmarsh.ostrel-sic");
}

TEST_F(SingleInstanceTest, SecondStartHandsItsFolderAndArgumentsOverAndEndsWithZero) {
    Probe first(scratch, "first", {});
    ASSERT_EQ(first.wait_for_line("running"), "running");

    const fs::path folder = scratch.path() / "work dir é";
    fs::create_directory(folder);
    Probe second(scratch, "second", {"--open", "two words", ""}, folder);
    EXPECT_EQ(second.wait_exit(), 0);
    EXPECT_EQ(second.wait_for_line(""), "handed-over");

    const std::string run_dir = (scratch.path() / "run").string();
    EXPECT_EQ(first.wait_for_line("second-start"), "second-start\t" + folder.string() +
                                                       "\t" SINGLE_INSTANCE_PROBE "\t" + run_dir +
                                                       "\t10000\t--open\ttwo words\t");
}

TEST_F(SingleInstanceTest, NameIsFreeAfterTheRunningInstanceEnds) {
    {
        Probe first(scratch, "first", {});
        ASSERT_EQ(first.wait_for_line("running"), "running");
        first.send_signal(SIGTERM);
        ASSERT_EQ(first.wait_exit(), 0);
    }
    EXPECT_FALSE(fs::exists(paths().socket));
    Probe next(scratch, "next", {});
    EXPECT_EQ(next.wait_for_line("running"), "running");
}

TEST_F(SingleInstanceTest, CrashedInstanceLeavesNoNameBehind) {
    {
        Probe crashed(scratch, "crashed", {});
        ASSERT_EQ(crashed.wait_for_line("running"), "running");
        crashed.send_signal(SIGKILL);
        crashed.wait_exit();
    }
    ASSERT_TRUE(fs::exists(paths().socket)) << "the stale socket is what this case is about";
    Probe next(scratch, "next", {});
    ASSERT_EQ(next.wait_for_line("running"), "running");
    Probe second(scratch, "second", {"again"});
    EXPECT_EQ(second.wait_exit(), 0);
    EXPECT_NE(next.wait_for_line("second-start"), "");
}

TEST_F(SingleInstanceTest, HeldNameWithoutReceiverStartsUnguarded) {
    // Another instance that holds the name but has no receiver yet (still starting).
    const int lock = open(paths().lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);
    Probe probe(scratch, "probe", {});
    EXPECT_EQ(probe.wait_for_line("unguarded"), "unguarded");
    close(lock);
}

TEST_F(SingleInstanceTest, UnansweredHandOverStillEndsWithZero) {
    // A receiver that takes connections into its backlog and never answers.
    const int lock = open(paths().lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);
    const int silent = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, paths().socket.c_str());
    ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(listen(silent, 4), 0);

    Probe probe(scratch, "probe", {}, {}, 300);
    EXPECT_EQ(probe.wait_exit(), 0);
    EXPECT_EQ(probe.wait_for_line(""), "handed-over");
    close(silent);
    close(lock);
}

// A client of the guard's socket in this process, and the main loop turned until a time.
class InProcess : public SingleInstanceTest {
  protected:
    int connect_client() const {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, paths().socket.c_str());
        EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        return fd;
    }
    static void turn_loop_for(std::chrono::milliseconds span) {
        for (const auto until = Clock::now() + span; Clock::now() < until;) {
            g_main_context_iteration(nullptr, FALSE);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Whether the guard has closed its end: the client reads the end of the stream, or a
    // reset when the guard closed without reading what was sent.
    static bool closed_by_guard(int fd) {
        char byte = 0;
        const ssize_t n = recv(fd, &byte, 1, MSG_DONTWAIT);
        return n == 0 || (n < 0 && errno == ECONNRESET);
    }
    static std::string hand_over(const std::string& data) {
        const std::uint32_t header[2] = {kHandOverDataId, static_cast<std::uint32_t>(data.size())};
        return std::string(reinterpret_cast<const char*>(header), sizeof(header)) + data;
    }
    // Turns the main loop until `done`, or gives up after the patience of the whole test.
    static bool turn_loop_until(const std::function<bool()>& done) {
        for (const auto deadline = Clock::now() + kPatience; !done();) {
            if (Clock::now() > deadline)
                return false;
            turn_loop_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    // Starts the guard as the first instance, its stalled connections closed after `limit`.
    void start_guard(std::chrono::milliseconds limit = kLimit) {
        guard.emplace(
            paths(), [this](const SecondStart& s) { received.push_back(s.folder); }, limit);
        ASSERT_EQ(guard->start({"/first", {}}), SingleInstanceGuard::Outcome::Running);
    }
    // `count` clients that each send half a header: senders that stop mid-message.
    std::vector<int> stalled_clients(int count, std::vector<Clock::time_point>& connected) {
        std::vector<int> clients;
        for (int i = 0; i < count; ++i) {
            connected.push_back(Clock::now());
            clients.push_back(connect_client());
            EXPECT_EQ(send(clients.back(), "\x07\x06", 2, MSG_NOSIGNAL), 2);
            turn_loop_for(std::chrono::milliseconds(5));
        }
        return clients;
    }
    void hands_over_after_the_stalled() {
        const int sender = connect_client();
        const std::string message = hand_over(std::string("/second\0arg", 11));
        ASSERT_EQ(send(sender, message.data(), message.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(message.size()));
        EXPECT_TRUE(turn_loop_until([&] { return !received.empty(); }));
        EXPECT_EQ(received, std::vector<std::string>{"/second"});
        close(sender);
    }
    std::vector<std::string> received;
    std::optional<SingleInstanceGuard> guard;
    static constexpr std::chrono::milliseconds kLimit{1000};
};

TEST_F(InProcess, SurplusConnectionsAreClosedAtOnce) {
    // A limit no test run reaches: whatever is closed here is closed as surplus.
    start_guard(std::chrono::minutes(10));
    std::vector<Clock::time_point> connected;
    const std::vector<int> clients = stalled_clients(20, connected);
    const auto closed = [&] {
        return std::count_if(clients.begin(), clients.end(), closed_by_guard);
    };
    const long surplus = 20 - static_cast<long>(kMaxConnections);
    EXPECT_TRUE(turn_loop_until([&] { return closed() >= surplus; }));
    turn_loop_for(std::chrono::milliseconds(200));
    EXPECT_EQ(closed(), surplus);  // the ones held stay open until their time is up
    for (int fd : clients)
        close(fd);
}

TEST_F(InProcess, StalledConnectionsAreClosedOnceTheirTimeIsUpAndTheGuardStillReceives) {
    start_guard();
    std::vector<Clock::time_point> connected;
    const std::vector<int> clients = stalled_clients(static_cast<int>(kMaxConnections), connected);
    // Each is seen closed no sooner than the limit after it connected (the guard starts its
    // count later, when it accepts), and each is closed in the end.
    std::vector<std::optional<Clock::duration>> open_for(clients.size());
    EXPECT_TRUE(turn_loop_until([&] {
        for (std::size_t i = 0; i < clients.size(); ++i)
            if (!open_for[i] && closed_by_guard(clients[i]))
                open_for[i] = Clock::now() - connected[i];
        return std::all_of(open_for.begin(), open_for.end(), [](auto d) { return d.has_value(); });
    }));
    for (std::size_t i = 0; i < clients.size(); ++i)
        EXPECT_GE(open_for[i].value_or(Clock::duration::max()), kLimit) << "client " << i;
    hands_over_after_the_stalled();
    for (int fd : clients)
        close(fd);
}

TEST_F(InProcess, RunningOutOfDescriptorsPausesAcceptingInsteadOfSpinning) {
    start_guard();
    const int sender = connect_client();  // waits in the backlog: accepting it needs a descriptor
    rlimit saved{};
    getrlimit(RLIMIT_NOFILE, &saved);
    std::vector<int> fillers;
    for (int fd; (fd = dup(sender)) >= 0;) {
        fillers.push_back(fd);
        if (fillers.size() == 1) {  // keep the test small: lower the limit to what is in use
            rlimit low = saved;
            low.rlim_cur = static_cast<rlim_t>(fd + 1);
            setrlimit(RLIMIT_NOFILE, &low);
        }
    }
    // The loop sleeps until something happens: a listener that fails to accept and keeps
    // being woken turns it thousands of times in half a second.
    bool done = false;
    g_timeout_add(
        500,
        [](gpointer flag) {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &done);
    int turns = 0;
    while (!done) {  // set by the timeout, from inside the iteration
        g_main_context_iteration(nullptr, TRUE);
        ++turns;
    }
    for (int fd : fillers) {
        close(fd);
    }
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_LT(turns, 50) << "accept failures spin";

    const std::string message = hand_over("/after");
    ASSERT_EQ(send(sender, message.data(), message.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(message.size()));
    EXPECT_TRUE(turn_loop_until([&] { return !received.empty(); }));
    EXPECT_EQ(received, std::vector<std::string>{"/after"});
    close(sender);
}

}  // namespace
}  // namespace ostrel::framework
