/*
 * Drives a SlowTransferWatch with exact times and running byte totals, noting every 100 ms for up
 * to 100 ticks. Each case checks the tick at which the watch reports the download too slow and the
 * byte count its message names. With the limit below, each 1 s window must bring at least 1024
 * bytes.
 */
#include <gtest/gtest.h>

#include "framework/updater/slow_transfer.h"

using namespace ostrel::framework::updater;
using std::chrono::milliseconds;

// The watch is given its times, so every schedule here is exact: the download's own wiring
// is in UpdateClientTest.
TEST(SlowTransferWatchTest, GivesUpOnlyWhenAWindowBroughtTooLittle) {
    const SlowTransferLimit limit{.min_bytes_per_second = 1024, .window = milliseconds(1000)};
    struct Case {
        const char* name;
        std::uint64_t bytes_per_tick;    // received each tick of 100 ms
        std::uint64_t stop_after_ticks;  // then nothing more
        int fails_at_tick;               // 0: never within 100 ticks
        std::uint64_t reported;          // bytes named in the failure
    };
    // Traces: 102 bytes a tick gives 1020 in the first window, under 1024, so it fails at tick 10;
    // 103 gives 1030 and never fails. 64 KiB a tick for 30 ticks, then nothing, leaves the window
    // ending at tick 40 with 0 bytes.
    const Case cases[] = {
        {"nothing at all (a head that never ends)", 0, 0, 10, 0},
        {"a trickle at 50 bytes/s", 5, 1000, 10, 50},
        {"just under the floor", 102, 1000, 10, 1020},
        {"at the floor over ten windows", 103, 1000, 0, 0},
        {"far above the floor over ten windows", 64 << 10, 1000, 0, 0},
        {"stalls after three windows", 64 << 10, 30, 40, 0},
    };
    for (const Case& c : cases) {
        const auto start = std::chrono::steady_clock::time_point(std::chrono::hours(1));
        SlowTransferWatch watch(limit, start);
        std::uint64_t received = 0;
        int failed_at = 0;
        std::string failure;
        // The loop stops at the first failure, so failed_at is the earliest tick.
        for (int tick = 1; tick <= 100 && !failed_at; ++tick) {
            if (static_cast<std::uint64_t>(tick) <= c.stop_after_ticks)
                received += c.bytes_per_tick;
            // The watch is given the total received so far, not the bytes of this tick.
            if (auto too_slow = watch.note(start + tick * milliseconds(100), received)) {
                failed_at = tick;
                failure = *too_slow;
            }
        }
        EXPECT_EQ(failed_at, c.fails_at_tick) << c.name << ": " << failure;
        if (c.fails_at_tick) {
            EXPECT_EQ(failure, "the download is too slow: " + std::to_string(c.reported) +
                                   " bytes in the last 1 s, under 1 KiB/s; try again later")
                << c.name;
        }
    }
}
