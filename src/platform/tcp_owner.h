#pragma once

#include <netinet/in.h>
#include <sys/types.h>

#include <optional>
#include <string>

namespace ostrel::platform {

// The user owning the local end `client` of a TCP connection to `server` on this machine,
// asked of the kernel for that one connection (a sock_diag query by its four ends), so the
// cost does not grow with the machine's connections; where the kernel takes no such query,
// read from its table as below. Absent when there is no such connection.
std::optional<uid_t> tcp_client_owner(const sockaddr_in& client, const sockaddr_in& server);

// The same read from the kernel's socket table `table` (normally /proc/net/tcp), every line.
std::optional<uid_t> tcp_client_owner(const sockaddr_in& client, const sockaddr_in& server,
                                      const std::string& table);

}  // namespace ostrel::platform
