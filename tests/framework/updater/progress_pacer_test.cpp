#include <gtest/gtest.h>

#include <glib.h>

#include "framework/updater/progress_pacer.h"

using namespace ostrel::framework::updater;
using std::chrono::milliseconds;

namespace {

// A pacer on a clock the test moves; each message noted with the clock's time.
struct PacedRun {
    std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
    std::vector<std::pair<milliseconds, std::uint64_t>> sent;
    const std::chrono::steady_clock::time_point start = now;
    ProgressPacer pacer{[this](std::uint64_t bytes) { sent.emplace_back(elapsed(), bytes); },
                        ProgressPacer::kInterval, [this] { return now; }};

    milliseconds elapsed() const { return std::chrono::duration_cast<milliseconds>(now - start); }
    std::uint64_t total() const {
        std::uint64_t sum = 0;
        for (const auto& [at, bytes] : sent)
            sum += bytes;
        return sum;
    }
};

}  // namespace

TEST(ProgressPacerTest, SendsAtMostOneMessageAnIntervalWhateverTheTimerDoes) {
    // A piece every 5 ms for a second; the main loop runs between pieces, so the pacer's
    // timer fires whenever this machine lets it, early or late against the test's clock.
    PacedRun run;
    for (int i = 0; i < 200; ++i) {
        run.pacer.add(1000);
        run.now += milliseconds(5);
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
    }
    run.pacer.flush();
    ASSERT_GE(run.sent.size(), 2u);
    for (std::size_t i = 1; i + 1 < run.sent.size(); ++i)
        EXPECT_GE(run.sent[i].first - run.sent[i - 1].first, ProgressPacer::kInterval)
            << "message " << i;
    // A piece that comes after the interval goes out at once: one message per 50 ms.
    EXPECT_GE(run.sent.size(), 20u);
    EXPECT_LE(run.sent.size(), 21u);
    EXPECT_EQ(run.total(), 200'000u);
}

TEST(ProgressPacerTest, HeldBytesGoOutWhenTheIntervalIsOverWithoutAnotherPiece) {
    PacedRun run;
    run.pacer.add(10);
    run.now += milliseconds(10);
    run.pacer.add(20);
    ASSERT_EQ(run.sent.size(), 1u);
    run.now += ProgressPacer::kInterval;
    const gint64 deadline = g_get_monotonic_time() + 20 * G_USEC_PER_SEC;
    while (run.sent.size() < 2 && g_get_monotonic_time() < deadline)
        g_main_context_iteration(nullptr, TRUE);
    ASSERT_EQ(run.sent.size(), 2u);
    EXPECT_EQ(run.sent[1].second, 20u);
    run.pacer.flush();
    EXPECT_EQ(run.sent.size(), 2u) << "nothing held back, nothing to flush";
}
