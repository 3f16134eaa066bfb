#pragma once

#include <netinet/in.h>
#include <sys/types.h>

#include <optional>
#include <string>

namespace ostrel::platform {

// The user owning the local end `client` of a TCP connection to `server` on this machine,
// read from the kernel's socket table (`table`, normally /proc/net/tcp); absent when the
// table holds no such connection.
std::optional<uid_t> tcp_client_owner(const sockaddr_in& client, const sockaddr_in& server,
                                      const std::string& table = "/proc/net/tcp");

}  // namespace ostrel::platform
