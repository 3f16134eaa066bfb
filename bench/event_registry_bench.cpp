// Page event listeners: the time of N listen calls, then N unlisten calls in a random order
// (what a page that listens and unlistens a lot costs the main thread), beside N/10 of each
// in the same run: per-call costs that stay flat give a ratio near 10.
// Usage: event_registry_bench [N]   (default 100000)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "framework/plugins/event_registry.h"

namespace {

using ostrel::framework::EventRegistry;

struct Seconds {
    double listen, unlisten;
};

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

Seconds run(std::uint32_t count) {
    EventRegistry registry;
    std::vector<std::pair<std::string, std::uint32_t>> ids;
    Seconds out{};
    auto start = std::chrono::steady_clock::now();
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string event = "event-" + std::to_string(i % 4);
        ids.emplace_back(event, registry.listen(event, {}, i, "main"));
    }
    out.listen = seconds_since(start);
    std::shuffle(ids.begin(), ids.end(), std::mt19937(1));
    start = std::chrono::steady_clock::now();
    for (const auto& [event, id] : ids)
        registry.unlisten(event, id);
    out.unlisten = seconds_since(start);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const std::uint32_t count = argc > 1 ? static_cast<std::uint32_t>(std::stoul(argv[1])) : 100000;
    const Seconds small = run(count / 10);
    const Seconds large = run(count);
    std::printf("%-10s %12s %12s %8s\n", "", std::to_string(count / 10).c_str(),
                std::to_string(count).c_str(), "ratio");
    std::printf("%-10s %11.4fs %11.4fs %8.1f\n", "listen", small.listen, large.listen,
                large.listen / small.listen);
    std::printf("%-10s %11.4fs %11.4fs %8.1f\n", "unlisten", small.unlisten, large.unlisten,
                large.unlisten / small.unlisten);
}
