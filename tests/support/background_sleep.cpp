#include "support/background_sleep.h"

#include <signal.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace ostrel::testing {

BackgroundSleep::BackgroundSleep(const std::filesystem::path& pid_file) {
    std::ifstream(pid_file) >> pid_;
    // On a busy machine the shell's child may not have become `sleep` yet: wait for it
    // (bounded), or the check below would take a child still starting for one that ended.
    for (int i = 0; i < 1000 && pid_ > 0 && !running() && kill(pid_, 0) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

BackgroundSleep::~BackgroundSleep() {
    if (running())
        kill(pid_, SIGKILL);
}

bool BackgroundSleep::running() const {
    if (pid_ <= 0)
        return false;
    // "<pid> (<name>) <state> ...": the name tells a reused pid apart.
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string pid, name, state;
    stat >> pid >> name >> state;
    return name == "(sleep)" && !state.empty() && state != "Z" && state != "X";
}

}  // namespace ostrel::testing
