#include "support/background_sleep.h"

#include <signal.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace ostrel::testing {

namespace {

// "<pid> (<name>) <state> ...": the name tells a reused pid apart.
struct ProcessStat {
    std::string name, state;
};

ProcessStat read_stat(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string ignored;
    ProcessStat read;
    stat >> ignored >> read.name >> read.state;
    return read;
}

}  // namespace

BackgroundSleep::BackgroundSleep(const std::filesystem::path& pid_file) {
    std::ifstream(pid_file) >> pid_;
    if (pid_ <= 0)
        return;
    // `$!` names the shell's fork, which becomes sleep only once it has run exec: on a busy
    // machine that can come well after the shell wrote the pid. Wait for it (or for its end).
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (ProcessStat now = read_stat(pid_);
         !now.name.empty() && now.name != "(sleep)" && std::chrono::steady_clock::now() < bound;
         now = read_stat(pid_))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

BackgroundSleep::~BackgroundSleep() {
    if (running())
        kill(pid_, SIGKILL);
}

bool BackgroundSleep::running() const {
    if (pid_ <= 0)
        return false;
    const ProcessStat now = read_stat(pid_);
    return now.name == "(sleep)" && !now.state.empty() && now.state != "Z" && now.state != "X";
}

}  // namespace ostrel::testing
