#pragma once

#include <filesystem>

namespace ostrel::testing {

// A `sleep` that a program under test left running in the background, known by the pid it
// wrote to a file. Stopped by that pid when the object goes, so a test leaves nothing behind.
class BackgroundSleep {
  public:
    explicit BackgroundSleep(const std::filesystem::path& pid_file);
    ~BackgroundSleep();
    BackgroundSleep(const BackgroundSleep&) = delete;
    BackgroundSleep& operator=(const BackgroundSleep&) = delete;

    // Whether it still runs: started, not ended and not a zombie.
    bool running() const;

  private:
    int pid_ = 0;
};

}  // namespace ostrel::testing
