#include "support/background_sleep.h"

#include <signal.h>

#include <fstream>
#include <string>

namespace ostrel::testing {

BackgroundSleep::BackgroundSleep(const std::filesystem::path& pid_file) {
    std::ifstream(pid_file) >> pid_;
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
