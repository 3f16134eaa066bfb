// The owner of a real loopback connection's client end, asked of the kernel for that one
// connection: this user's, another user's (made as that user when the test runs as root),
// and none for ends that are not connected. The automation endpoint refuses a request whose
// client end is not this user's.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/tcp_owner.h"

namespace ostrel::platform {
namespace {

sockaddr_in name_of(int fd, bool peer) {
    sockaddr_in out{};
    socklen_t size = sizeof(out);
    (peer ? getpeername : getsockname)(fd, reinterpret_cast<sockaddr*>(&out), &size);
    return out;
}

// A listener on a free loopback port.
int listener() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof(any)), 0);
    EXPECT_EQ(listen(fd, 8), 0);
    return fd;
}

// A client socket connected to `server`, created as the file-system user `uid`.
int client_as(uid_t uid, const sockaddr_in& server) {
    const uid_t before = setfsuid(uid);
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    setfsuid(before);
    EXPECT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&server), sizeof(server)), 0);
    return fd;
}

TEST(TcpOwnerQueryTest, NamesTheOwnerOfTheClientsEndOfOneConnection) {
    const int listening = listener();
    const sockaddr_in server = name_of(listening, false);
    std::vector<std::pair<uid_t, int>> clients{{getuid(), client_as(getuid(), server)}};
    if (getuid() == 0)
        clients.emplace_back(65534, client_as(65534, server));
    for (const auto& [uid, fd] : clients) {
        const int accepted = accept(listening, nullptr, nullptr);
        const sockaddr_in client = name_of(fd, false);
        EXPECT_EQ(tcp_client_owner(client, server), uid) << uid;
        close(accepted);
    }
    sockaddr_in unconnected = name_of(clients[0].second, false);
    unconnected.sin_port = htons(ntohs(unconnected.sin_port) ^ 1);
    EXPECT_EQ(tcp_client_owner(unconnected, server), std::nullopt);
    for (const auto& [uid, fd] : clients)
        close(fd);
    close(listening);
}

}  // namespace
}  // namespace ostrel::platform
