#include "platform/tcp_owner.h"

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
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

// What the kernel answered about one connection.
struct DiagAnswer {
    bool asked = false;  // false: the kernel takes no such query here
    std::optional<uid_t> owner;
};

struct DiagRequest {
    nlmsghdr header;
    inet_diag_req_v2 request;
};

DiagRequest diag_request(const sockaddr_in& client, const sockaddr_in& server) {
    DiagRequest out{};
    out.header.nlmsg_len = sizeof(out);
    out.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    out.header.nlmsg_flags = NLM_F_REQUEST;  // one socket, found by its ends: no dump
    out.request.sdiag_family = AF_INET;
    out.request.sdiag_protocol = IPPROTO_TCP;
    out.request.idiag_states = ~0u;
    // As seen from the client's socket: its own end is the source.
    out.request.id.idiag_sport = client.sin_port;
    out.request.id.idiag_dport = server.sin_port;
    out.request.id.idiag_src[0] = client.sin_addr.s_addr;
    out.request.id.idiag_dst[0] = server.sin_addr.s_addr;
    out.request.id.idiag_cookie[0] = out.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    return out;
}

DiagAnswer ask_kernel(const sockaddr_in& client, const sockaddr_in& server) {
    const int fd = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (fd < 0)
        return {};
    DiagRequest request = diag_request(client, server);
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    DiagAnswer answer;
    alignas(nlmsghdr) char reply[8192];
    ssize_t length = -1;
    if (sendto(fd, &request, sizeof(request), 0, reinterpret_cast<sockaddr*>(&kernel),
               sizeof(kernel)) == static_cast<ssize_t>(sizeof(request))) {
        do {
            length = recv(fd, reply, sizeof(reply), 0);
        } while (length < 0 && errno == EINTR);
    }
    close(fd);
    const auto* message = reinterpret_cast<const nlmsghdr*>(reply);
    if (length < 0 || !NLMSG_OK(message, static_cast<unsigned>(length)))
        return {};
    if (message->nlmsg_type == NLMSG_ERROR) {
        const auto* error = static_cast<const nlmsgerr*>(NLMSG_DATA(message));
        // No such connection; any other refusal means the query is not served here.
        answer.asked =
            message->nlmsg_len >= NLMSG_LENGTH(sizeof(nlmsgerr)) && error->error == -ENOENT;
        return answer;
    }
    if (message->nlmsg_type != SOCK_DIAG_BY_FAMILY ||
        message->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
        return {};
    const auto* found = static_cast<const inet_diag_msg*>(NLMSG_DATA(message));
    answer.asked = true;
    if (found->id.idiag_sport == client.sin_port && found->id.idiag_dport == server.sin_port &&
        found->id.idiag_src[0] == client.sin_addr.s_addr &&
        found->id.idiag_dst[0] == server.sin_addr.s_addr)
        answer.owner = found->idiag_uid;
    return answer;
}

}  // namespace

std::optional<uid_t> tcp_client_owner(const sockaddr_in& client, const sockaddr_in& server) {
    const DiagAnswer answer = ask_kernel(client, server);
    return answer.asked ? answer.owner : tcp_client_owner(client, server, "/proc/net/tcp");
}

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
