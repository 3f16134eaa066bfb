/*
 * Detects a download that stays below a minimum rate for a whole window. SlowTransferWatch keeps
 * timestamped running byte totals, starting from a zero sample at start. Each note appends one,
 * trims old samples while keeping a baseline at least a window old, and compares the bytes
 * received since that baseline with the rate times the window. SlowTransferLimit supplies the
 * threshold, a polling step and the texts of the message.
 */
#include "framework/updater/slow_transfer.h"

#include <algorithm>

namespace ostrel::framework::updater {

std::chrono::milliseconds SlowTransferLimit::tick() const {
    // A tenth of the window, at least 10 ms: a 5000 ms window gives 500 ms, a 50 ms window gives
    // 10 ms.
    return std::max(std::chrono::milliseconds(10), window / 10);
}

std::string SlowTransferLimit::rate_text() const {
    // Whole KiB are shown as such: 2048 gives "2 KiB/s", 1500 gives "1500 bytes/s".
    return min_bytes_per_second % 1024 == 0 ? std::to_string(min_bytes_per_second / 1024) + " KiB/s"
                                            : std::to_string(min_bytes_per_second) + " bytes/s";
}

std::string SlowTransferLimit::window_text() const {
    const auto ms = window.count();
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

SlowTransferWatch::SlowTransferWatch(SlowTransferLimit limit,
                                     std::chrono::steady_clock::time_point start)
    : limit_(limit) {
    samples_.push_back({start, 0});
}

std::optional<std::string> SlowTransferWatch::note(std::chrono::steady_clock::time_point now,
                                                   std::uint64_t received) {
    samples_.push_back({now, received});
    // Keep the latest sample at least a window old: the stretch measured is never shorter.
    while (samples_.size() > 2 && now - samples_[1].at >= limit_.window)
        samples_.pop_front();
    const Sample& oldest = samples_.front();
    // Until a full window has passed since the oldest sample, nothing is judged.
    if (now - oldest.at < limit_.window)
        return std::nullopt;
    const auto window_ms = static_cast<std::uint64_t>(limit_.window.count());
    // Multiplying before dividing keeps sub-second windows exact: 10240 bytes/s over 5000 ms wants
    // 51200 bytes.
    const std::uint64_t wanted = limit_.min_bytes_per_second * window_ms / 1000;
    const std::uint64_t got = received - oldest.received;
    if (got >= wanted)
        return std::nullopt;
    return "the download is too slow: " + std::to_string(got) + " bytes in the last " +
           limit_.window_text() + ", under " + limit_.rate_text() + "; try again later";
}

}  // namespace ostrel::framework::updater
