#pragma once

#include <chrono>
#include <filesystem>

namespace ostrel::testing {

// How long a left-behind sleep runs, and the bound on an answer that must not wait for it:
// the answer takes well under a second (under the sanitizers too), a wait for the sleep four
// times the bound, so a busy machine flips neither.
inline constexpr std::chrono::seconds kBackgroundSleep{120};
inline constexpr std::chrono::seconds kAnswerWithoutWaiting{30};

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
