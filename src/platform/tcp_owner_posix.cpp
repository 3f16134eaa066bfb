#include "platform/tcp_owner.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace ostrel::platform {

namespace {

// An IPv4 end as the kernel prints it in its table: the address's four bytes read as one
// number of this machine's order, then the port, both in upper-case hexadecimal.
std::string table_form(const sockaddr_in& end) {
    char text[16];
    std::snprintf(text, sizeof(text), "%08X:%04X", static_cast<unsigned>(end.sin_addr.s_addr),
                  static_cast<unsigned>(ntohs(end.sin_port)));
    return text;
}

}  // namespace

std::optional<uid_t> tcp_client_owner(const sockaddr_in& client, const sockaddr_in& server,
                                      const std::string& table) {
    const std::string local = table_form(client), remote = table_form(server);
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);  // the heading
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string slot, local_end, remote_end, state, queues, timer, retransmits;
        long long uid = -1;
        if (!(fields >> slot >> local_end >> remote_end >> state >> queues >> timer >>
              retransmits >> uid))
            continue;
        if (local_end == local && remote_end == remote && uid >= 0)
            return static_cast<uid_t>(uid);
    }
    return std::nullopt;
}

}  // namespace ostrel::platform
