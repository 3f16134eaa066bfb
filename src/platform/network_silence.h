#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <unordered_map>

namespace ostrel::platform {

// Tells whether a process group waits on a network that has gone silent: its processes hold
// TCP connections, nothing has arrived on any of them (neither data nor a keep-alive, nor an
// acknowledgement of what they sent) for the limit, and the processes were idle meanwhile,
// so a long local computation (packing a large push) is not taken for a wait. A group with
// no TCP connection, or a system that tells nothing about connections, is never silent.
class NetworkSilence {
  public:
    using Clock = std::chrono::steady_clock;

    explicit NetworkSilence(std::chrono::milliseconds limit) : limit_(limit) {}

    // Looks at the group now; true once it has waited the limit.
    bool waited_too_long(pid_t group, Clock::time_point now);

  private:
    std::chrono::milliseconds limit_;
    std::optional<Clock::time_point> quiet_since_;
    std::optional<Clock::time_point> last_look_;
    std::unordered_map<ino_t, std::uint64_t> traffic_;   // by socket, as last seen
    std::unordered_map<pid_t, unsigned long long> cpu_;  // by process, as last seen
};

}  // namespace ostrel::platform
