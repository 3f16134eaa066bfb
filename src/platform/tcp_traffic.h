#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <unordered_map>

namespace ostrel::platform {

// For each TCP connection on this machine (listening sockets aside), by socket inode: the
// bytes it has received plus those it sent that its peer acknowledged, so a count that grows
// means the peer did something. Absent where the kernel answers no such query.
std::optional<std::unordered_map<ino_t, std::uint64_t>> tcp_traffic();

}  // namespace ostrel::platform
