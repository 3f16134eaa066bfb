/*
 * Builds a map from socket inode to bytes moved for each non-listening TCP connection by asking
 * the kernel's sock_diag netlink interface. tcp_traffic opens one netlink socket and runs
 * dump_family for IPv4 and then IPv6, both filling the same map. dump_family sends one dump
 * request and hands each received datagram to take_answer until the dump ends or fails. Any
 * failure gives nullopt, and the socket is closed either way.
 */
#include "platform/tcp_traffic.h"

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <vector>

namespace ostrel::platform {
namespace {

using Traffic = std::unordered_map<ino_t, std::uint64_t>;

constexpr unsigned kListenState = 10;  // the kernel's TCP_LISTEN

// Adds the connections of one answer; false once the dump is over or failed (`failed` set).
bool take_answer(const char* data, std::size_t length, Traffic& traffic, bool& failed) {
    // The length is at most the 65536-byte buffer of dump_family, so the unsigned count loses
    // nothing; NLMSG_NEXT lowers it as it steps.
    auto remaining = static_cast<unsigned>(length);
    for (auto* message = reinterpret_cast<const nlmsghdr*>(data); NLMSG_OK(message, remaining);
         message = NLMSG_NEXT(message, remaining)) {
        // The end of the multipart dump: returning false with `failed` still false makes
        // dump_family report success.
        if (message->nlmsg_type == NLMSG_DONE)
            return false;
        if (message->nlmsg_type == NLMSG_ERROR) {
            failed = true;
            return false;
        }
        // A message too short to hold the connection header is skipped rather than read past its
        // end.
        if (message->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
            continue;
        const auto* connection = static_cast<const inet_diag_msg*>(NLMSG_DATA(message));
        // Stays 0 when no usable INET_DIAG_INFO attribute is found, so the connection is still
        // entered, with 0 bytes.
        std::uint64_t moved = 0;
        auto attributes_length =
            static_cast<unsigned>(message->nlmsg_len - NLMSG_LENGTH(sizeof(inet_diag_msg)));
        for (auto* attribute = reinterpret_cast<const rtattr*>(connection + 1);
             RTA_OK(attribute, attributes_length);
             attribute = RTA_NEXT(attribute, attributes_length)) {
            // Needs the payload to reach through the 8 bytes of tcpi_bytes_received;
            // tcpi_bytes_acked lies before it in tcp_info, so both reads stay inside.
            if (attribute->rta_type != INET_DIAG_INFO ||
                RTA_PAYLOAD(attribute) < offsetof(tcp_info, tcpi_bytes_received) + 8)
                continue;
            const auto* info = static_cast<const tcp_info*>(RTA_DATA(attribute));
            // Both directions together: for example, 1000 bytes received and 500 acked give 1500.
            moved = info->tcpi_bytes_received + info->tcpi_bytes_acked;
        }
        // A later message for the same inode overwrites the earlier count.
        traffic[static_cast<ino_t>(connection->idiag_inode)] = moved;
    }
    return true;
}

bool dump_family(int netlink, unsigned char family, Traffic& traffic) {
    // Header and request sit back to back, so one sendto carries the whole netlink message; `{}`
    // zeroes every field not set below.
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } query{};
    query.header.nlmsg_len = sizeof(query);
    query.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    query.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    query.request.sdiag_family = family;
    query.request.sdiag_protocol = IPPROTO_TCP;
    // Every state bit set except bit 10, so listening sockets are left out of the dump.
    query.request.idiag_states = ~(1u << kListenState);
    // Extension bits are numbered from the attribute type minus one; this one asks for a tcp_info
    // attribute on each connection.
    query.request.idiag_ext = 1u << (INET_DIAG_INFO - 1);
    // A zero nl_pid addresses the kernel.
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (sendto(netlink, &query, sizeof(query), 0, reinterpret_cast<sockaddr*>(&kernel),
               sizeof(kernel)) != static_cast<ssize_t>(sizeof(query)))
        return false;
    std::vector<char> answer(65536);
    bool failed = false;
    for (;;) {
        const ssize_t length = recv(netlink, answer.data(), answer.size(), 0);
        if (length < 0 && errno == EINTR)
            continue;
        // A closed socket (0) or any error other than EINTR ends the dump as a failure.
        if (length <= 0)
            return false;
        if (!take_answer(answer.data(), static_cast<std::size_t>(length), traffic, failed))
            return !failed;
    }
}

}  // namespace

std::optional<Traffic> tcp_traffic() {
    const int netlink = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (netlink < 0)
        return std::nullopt;
    Traffic traffic;
    const bool answered =
        dump_family(netlink, AF_INET, traffic) && dump_family(netlink, AF_INET6, traffic);
    // Closed before the result is checked, so both outcomes release the socket.
    close(netlink);
    if (!answered)
        return std::nullopt;
    return traffic;
}

}  // namespace ostrel::platform
