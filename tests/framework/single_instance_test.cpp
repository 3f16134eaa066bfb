// The single-instance guard between real processes: hand-over of folder and arguments,
// the name freed on exit and after a crash, a held name without receiver, an unanswered
// hand-over.
#include "framework/single_instance.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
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

}  // namespace
}  // namespace ostrel::framework
