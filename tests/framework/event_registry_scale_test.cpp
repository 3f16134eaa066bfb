// Listening and unlistening cost the same per call however many listeners a page holds
// already: 2,000 of each beside 200,000 others take about what they take alone, where an
// unlisten that searched the listeners made them a hundred times slower.
#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <random>
#include <vector>

#include "framework/plugins/event_registry.h"

using namespace ostrel::framework;

namespace {

// CPU time of this thread: other processes on a busy machine do not count.
double thread_seconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

struct Cost {
    double listen = 1e9, unlisten = 1e9;
};

std::string event_of(std::uint32_t i) {
    return "event-" + std::to_string(i % 4);
}

// 2,000 listeners made and then unlistened in a random order, beside `held` others; the
// least of three runs, so that a stray interruption does not count.
Cost cost_beside(std::uint32_t held, std::mt19937& random) {
    Cost best;
    for (int run = 0; run < 3; ++run) {
        EventRegistry registry;
        for (std::uint32_t i = 0; i < held; ++i)
            registry.listen(event_of(i), {}, i, "main");
        std::vector<std::pair<std::string, std::uint32_t>> ids;
        double start = thread_seconds();
        for (std::uint32_t i = 0; i < 2'000; ++i)
            ids.emplace_back(event_of(i), registry.listen(event_of(i), {}, i, "main"));
        best.listen = std::min(best.listen, thread_seconds() - start);
        std::shuffle(ids.begin(), ids.end(), random);
        start = thread_seconds();
        for (const auto& [event, id] : ids)
            EXPECT_TRUE(registry.unlisten(event, id));
        best.unlisten = std::min(best.unlisten, thread_seconds() - start);
        EXPECT_EQ(registry.receivers("event-0", {}).size(), held / 4);
    }
    return best;
}

}  // namespace

TEST(EventRegistryScaleTest, CallsCostTheSameBesideAHundredThousandOtherListeners) {
    std::mt19937 random(7);
    const Cost alone = cost_beside(0, random);
    const Cost beside = cost_beside(200'000, random);
    // Near 1 (a few for the larger tables' cache misses); searching makes it about 100.
    EXPECT_LT(beside.listen / alone.listen, 20) << alone.listen << " s, " << beside.listen << " s";
    EXPECT_LT(beside.unlisten / alone.unlisten, 20)
        << alone.unlisten << " s, " << beside.unlisten << " s";
}
