/*
 * Builds the watch that ends a silent git run. Each call makes a fresh NetworkSilence, shared with
 * the returned check, and samples at an eighth of the limit. The limit is read at each call, so
 * set_remote_silence_seconds affects only later watches.
 */
#include "git/remote_silence.h"

#include <algorithm>
#include <memory>

#include "platform/network_silence.h"

namespace ostrel::git {
namespace {

int silence_seconds = kRemoteSilenceSeconds;

// Looks taken over the limit: eight, at most two seconds apart.
constexpr std::chrono::milliseconds kLongestLookInterval{2000};
constexpr std::chrono::milliseconds kShortestLookInterval{100};

}  // namespace

void set_remote_silence_seconds(int seconds) {
    silence_seconds = seconds;
}

platform::RunWatch remote_silence_watch() {
    const std::chrono::milliseconds limit = std::chrono::seconds(silence_seconds);
    auto silence = std::make_shared<platform::NetworkSilence>(limit);
    // 60 s gives 7.5 s, clamped to 2 s; a 0.5 s test limit gives 62 ms, raised to 100 ms.
    return {std::clamp(limit / 8, kShortestLookInterval, kLongestLookInterval),
            [silence](pid_t group) {
                return silence->waited_too_long(group, platform::NetworkSilence::Clock::now());
            }};
}

std::string remote_silence_message() {
    return "Ostrel ended git: nothing arrived from the network for " +
           std::to_string(silence_seconds) + " seconds.\n";
}

}  // namespace ostrel::git
