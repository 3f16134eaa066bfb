// The automation endpoint's question for each request, whose user owns the client's end of
// this connection, with few and with many TCP connections on the machine: asked of the
// kernel for the one connection (what the endpoint does) beside reading the whole
// /proc/net/tcp (what it did), each at both sizes, and their ratios.
// Usage: tcp_owner_bench [connections] [reps]   (default 10000 connections, 200 reps)
#include <arpa/inet.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/tcp_owner.h"

namespace {

using ostrel::platform::tcp_client_owner;

sockaddr_in name_of(int fd, bool peer) {
    sockaddr_in out{};
    socklen_t size = sizeof(out);
    (peer ? getpeername : getsockname)(fd, reinterpret_cast<sockaddr*>(&out), &size);
    return out;
}

// Loopback connections to a listener of their own: two table lines each.
struct Connections {
    int listener = -1;
    std::vector<int> fds;

    explicit Connections(int count) {
        listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in any{};
        any.sin_family = AF_INET;
        any.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener, reinterpret_cast<sockaddr*>(&any), sizeof(any));
        listen(listener, 4096);
        const sockaddr_in server = name_of(listener, false);
        for (int i = 0; i < count; ++i) {
            const int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (client < 0 ||
                connect(client, reinterpret_cast<const sockaddr*>(&server), sizeof(server)) != 0) {
                std::fprintf(stderr, "stopped at %d connections\n", i);
                break;
            }
            fds.push_back(client);
            fds.push_back(accept(listener, nullptr, nullptr));
        }
    }
    ~Connections() {
        for (int fd : fds)
            close(fd);
        close(listener);
    }
};

template <class Ask>
double median_us(int reps, Ask ask) {
    std::vector<double> times;
    for (int i = 0; i < reps; ++i) {
        const auto start = std::chrono::steady_clock::now();
        ask();
        times.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

struct Figures {
    double query, table;
};

Figures measure(int connections, int reps) {
    Connections open(connections);
    const sockaddr_in client = name_of(open.fds.front(), false);
    const sockaddr_in server = name_of(open.fds.front(), true);
    if (!tcp_client_owner(client, server))
        std::fprintf(stderr, "the query found no owner\n");
    return {median_us(reps, [&] { tcp_client_owner(client, server); }),
            median_us(reps, [&] { tcp_client_owner(client, server, "/proc/net/tcp"); })};
}

}  // namespace

int main(int argc, char** argv) {
    int many = argc > 1 ? std::stoi(argv[1]) : 10000;
    const int reps = argc > 2 ? std::stoi(argv[2]) : 200;
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    // Two descriptors a connection, and some left for the questions themselves.
    const int most = static_cast<int>(std::min<rlim_t>(files.rlim_cur, 1 << 20) / 2) - 64;
    if (many > most) {
        std::fprintf(stderr, "%d connections at most under this descriptor limit\n", most);
        many = most;
    }
    const Figures few = measure(1, reps);
    const Figures lots = measure(many, reps);
    std::printf("owner of one connection, median of %d (µs):\n", reps);
    std::printf("  %-28s %10s %10s %8s\n", "", "1 conn", "many", "ratio");
    std::printf("  %-28s %10.1f %10.1f %8.1f\n", "kernel query (now)", few.query, lots.query,
                lots.query / few.query);
    std::printf("  %-28s %10.1f %10.1f %8.1f\n", "whole /proc/net/tcp (before)", few.table,
                lots.table, lots.table / few.table);
    std::printf("  (%d connections: %d table lines more)\n", many, 2 * many);
}
