#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace ostrel::framework::updater {

// Gathers the download's pieces into at most one progress message per `interval`: every
// message makes the page run a script, and a fast download brings thousands of pieces a
// second. Bytes held back go out when the interval is over, or at `flush`. Runs on the
// GLib main loop. The interval is judged by `now` alone, so that a timer that fires late
// or early never lets two messages come closer.
class ProgressPacer {
  public:
    using Send = std::function<void(std::uint64_t bytes)>;
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::milliseconds kInterval{50};

    explicit ProgressPacer(Send send, std::chrono::milliseconds interval = kInterval,
                           Clock now = std::chrono::steady_clock::now);
    ~ProgressPacer();
    ProgressPacer(const ProgressPacer&) = delete;
    ProgressPacer& operator=(const ProgressPacer&) = delete;

    void add(std::uint64_t bytes);
    // Sends what is held back now (nothing when nothing is); the last message of a download.
    void flush();

  private:
    static int on_timer(void* self);
    void send_now();
    void send_or_wait();

    Send send_;
    std::chrono::milliseconds interval_;
    Clock now_;
    std::uint64_t pending_ = 0;
    std::chrono::steady_clock::time_point last_sent_{};
    bool sent_any_ = false;
    unsigned timer_ = 0;
};

}  // namespace ostrel::framework::updater
