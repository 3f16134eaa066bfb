/*
 * Restarts a quiet period on each call that finds no TCP connection, any change in a connection's
 * counter, or a busy group, and reports silence once that period reaches the limit. Per-process
 * ticks, per-socket counters and the look time are kept between calls and replaced on each.
 */
#include "platform/network_silence.h"

#include <unistd.h>

#include <algorithm>
#include <vector>

#include "platform/process_group.h"
#include "platform/tcp_traffic.h"

namespace ostrel::platform {
namespace {

// The share of the time between two looks that the group's processes must have computed
// (or waited for a disk) to count as working rather than waiting: a tenth.
constexpr long long kBusyDivisor = 10;

}  // namespace

bool NetworkSilence::waited_too_long(pid_t group, Clock::time_point now) {
    const auto members = process_group_members(group);
    std::unordered_map<pid_t, unsigned long long> cpu;
    unsigned long long computed_ticks = 0;
    bool waits_for_disk = false;
    std::vector<ino_t> sockets;
    for (const auto& member : members) {
        cpu[member.pid] = member.cpu_ticks;
        const auto before = cpu_.find(member.pid);
        // A pid not seen before, or one whose ticks went down (a reused number), counts from zero,
        // so all of its ticks are taken as new work.
        const bool seen = before != cpu_.end() && before->second <= member.cpu_ticks;
        computed_ticks += member.cpu_ticks - (seen ? before->second : 0);
        waits_for_disk = waits_for_disk || member.state == 'D';
        const auto held = held_inodes(member.pid, "socket");
        sockets.insert(sockets.end(), held.begin(), held.end());
    }
    const auto since_last = last_look_ ? now - *last_look_ : Clock::duration::zero();
    const long long computed_ms =
        static_cast<long long>(computed_ticks) * 1000 / std::max(1L, sysconf(_SC_CLK_TCK));
    // Busy when work took at least a tenth of the time since the last look: 30 ms of ticks over
    // 250 ms gives 300 >= 250. On the first look since_last is 0, so the group always counts as
    // busy.
    const bool busy = waits_for_disk ||
                      computed_ms * kBusyDivisor >=
                          std::chrono::duration_cast<std::chrono::milliseconds>(since_last).count();

    std::unordered_map<ino_t, std::uint64_t> traffic;
    bool heard = false;
    if (!sockets.empty()) {
        if (const auto all = tcp_traffic()) {
            for (ino_t socket : sockets) {
                const auto found = all->find(socket);
                if (found == all->end())
                    continue;  // not a TCP connection
                traffic[socket] = found->second;
                const auto before = traffic_.find(socket);
                heard = heard || found->second != (before == traffic_.end() ? 0 : before->second);
            }
        }
    }
    if (traffic.empty() || heard || busy || !quiet_since_)
        quiet_since_ = now;
    last_look_ = now;
    cpu_ = std::move(cpu);
    traffic_ = std::move(traffic);
    return now - *quiet_since_ >= limit_;
}

}  // namespace ostrel::platform
