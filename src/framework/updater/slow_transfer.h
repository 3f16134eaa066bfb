#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace ostrel::framework::updater {

// A transfer that brings fewer than `min_bytes_per_second` × `window` bytes in any stretch
// of `window` (counted from the request) is given up: a server that sends a byte now and
// then would otherwise keep it open, and the user waiting, for ever.
struct SlowTransferLimit {
    std::uint64_t min_bytes_per_second = 1024;
    std::chrono::milliseconds window{30'000};

    // How often the rate is looked at: a tenth of the window, so a transfer that slows
    // down fails at most a tenth of the window after the window itself.
    std::chrono::milliseconds tick() const;
    std::string rate_text() const;    // "1 KiB/s"
    std::string window_text() const;  // "30 s"
};

// Counts what a transfer has received over time and tells when it falls under the limit.
class SlowTransferWatch {
  public:
    SlowTransferWatch(SlowTransferLimit limit, std::chrono::steady_clock::time_point start);

    // Notes the total received at `now` (called once a tick); the failure text when the
    // last window brought too little.
    std::optional<std::string> note(std::chrono::steady_clock::time_point now,
                                    std::uint64_t received);

  private:
    struct Sample {
        std::chrono::steady_clock::time_point at;
        std::uint64_t received;
    };
    SlowTransferLimit limit_;
    std::deque<Sample> samples_;
};

}  // namespace ostrel::framework::updater
