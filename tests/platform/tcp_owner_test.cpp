/*
 * Checks tcp_client_owner against a scratch file laid out like the kernel's TCP table, passed as a
 * third argument in place of the real one. The lookup should give the uid of the row whose local
 * end is the client and whose remote end is the server. It should give nothing when no row matches
 * or the table cannot be read.
 */
#include "platform/tcp_owner.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include "support/test_env.h"

namespace ostrel::platform {
namespace {

// Builds an IPv4 end from dotted text and a host-order port; htons turns the port into the network
// order that sockaddr_in holds.
sockaddr_in end(const char* address, std::uint16_t port) {
    sockaddr_in out{};
    out.sin_family = AF_INET;
    out.sin_port = htons(port);
    inet_pton(AF_INET, address, &out.sin_addr);
    return out;
}

TEST(TcpOwnerTest, FindsTheClientsEndInTheKernelsTable) {
    ostrel::testing::TempDir scratch;
    // As the kernel writes it on this machine: the listener, the client's end (uid 1000) and
    // the server's end of the same connection (uid 0), and a client of another port.
    const auto table = scratch.path() / "tcp";
    ostrel::testing::write_file(
        table,
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  "
        "timeout inode\n"
        "   0: 0100007F:115D 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        "
        "0 101 1 0000000000000000 100 0 0 10 0\n"
        "   1: 0100007F:D431 0100007F:115D 01 00000000:00000000 00:00000000 00000000  1000        "
        "0 102 1 0000000000000000 20 4 30 10 -1\n"
        "   2: 0100007F:115D 0100007F:D431 01 00000000:00000000 00:00000000 00000000     0        "
        "0 103 1 0000000000000000 20 4 30 10 -1\n"
        "   3: 0200007F:D432 0100007F:1F90 01 00000000:00000000 00:00000000 00000000    42        "
        "0 104 1 0000000000000000 20 4 30 10 -1\n");
    const sockaddr_in server = end("127.0.0.1", 4445);
    // Row 2 holds the same two ends the other way round with uid 0, so expecting 1000 shows that
    // the client must be the local end, not just either end.
    EXPECT_EQ(tcp_client_owner(end("127.0.0.1", 54321), server, table.string()), 1000u);
    EXPECT_EQ(tcp_client_owner(end("127.0.0.2", 54322), end("127.0.0.1", 8080), table.string()),
              42u);
    EXPECT_EQ(tcp_client_owner(end("127.0.0.1", 54322), server, table.string()), std::nullopt);
    // An unreadable table gives nullopt, not an error.
    EXPECT_EQ(tcp_client_owner(end("127.0.0.1", 54321), server, "/no/such/table"), std::nullopt);
}

}  // namespace
}  // namespace ostrel::platform
