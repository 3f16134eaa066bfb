/*
 * Keeps one instance per pair of paths. The process that takes an exclusive flock on the lock file
 * becomes the receiver and listens on a Unix socket. A later process connects there, sends its
 * second-start data as a framed message and waits for a one-byte answer, retrying until a
 * deadline. On the receiving side, GLib main-loop sources accept connections, collect each message
 * under a time limit and pass it to the second-start handler. release, which the destructor also
 * calls, drops every connection, removes the socket file and gives up the lock.
 */
#include "framework/single_instance.h"

#include <fcntl.h>
#include <glib-unix.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <thread>

namespace ostrel::framework {

namespace {

// A message on the socket: data id, data length (both host order), then the data. The
// receiver answers one byte once the message has been handled.
struct FrameHeader {
    std::uint32_t data_id;
    std::uint32_t length;
};
// A message declaring more data than 8 MiB is dropped without waiting for that data, so a bogus
// length cannot make the receiver buffer it.
constexpr std::size_t kMaxDataLength = 8u << 20;

std::optional<sockaddr_un> socket_address(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must also hold the terminating NUL, so a path exactly its size is refused; the copy
    // below includes the NUL.
    if (path.size() >= sizeof(address.sun_path)) {
        return std::nullopt;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

int milliseconds_until(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // A deadline already past gives 0, so poll returns at once instead of receiving a negative
    // timeout, which would block without limit.
    return static_cast<int>(std::max<std::int64_t>(left.count(), 0));
}

bool wait_for(int fd, short events, std::chrono::steady_clock::time_point deadline) {
    pollfd entry{fd, events, 0};
    for (;;) {
        // The timeout is recomputed on each turn, so interrupted polls do not stretch the wait
        // past the deadline.
        const int ready = poll(&entry, 1, milliseconds_until(deadline));
        if (ready > 0) {
            return true;
        }
        if (ready == 0 || errno != EINTR) {
            return false;
        }
    }
}

// Connects to the running instance's socket; -1 when nobody receives there.
int connect_to_receiver(const std::string& path, std::chrono::steady_clock::time_point deadline) {
    const auto address = socket_address(path);
    if (!address) {
        return -1;
    }
    // Non-blocking, so a connect that must wait hands control back to be bounded by the deadline.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return -1;
    }
    if (connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) == 0) {
        return fd;
    }
    // A full backlog makes a Unix socket connect wait; anything else means no receiver.
    int error = errno;
    if ((error == EAGAIN || error == EINPROGRESS) && wait_for(fd, POLLOUT, deadline)) {
        socklen_t size = sizeof(error);
        // After a pending connect, SO_ERROR holds its result; only 0 means connected.
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0) {
            return fd;
        }
    }
    close(fd);
    return -1;
}

// Sends the message and waits for the running instance's one-byte answer; absent when it
// came, else what happened instead.
std::optional<std::string> send_and_wait(int fd, const std::string& message,
                                         std::chrono::steady_clock::time_point deadline) {
    std::size_t sent = 0;
    while (sent < message.size()) {
        // MSG_NOSIGNAL turns a peer that has closed into an EPIPE error instead of a SIGPIPE that
        // would end the process.
        const ssize_t n = send(fd, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN && wait_for(fd, POLLOUT, deadline)) {
            continue;
        } else {
            return n < 0 && errno == EAGAIN ? "it took no more of the message"
                                            : "it closed the connection";
        }
    }
    if (!wait_for(fd, POLLIN, deadline)) {
        return "it did not answer";
    }
    char answer = 0;
    ssize_t n = 0;
    do {
        n = recv(fd, &answer, 1, 0);
    } while (n < 0 && errno == EINTR);
    // Any single byte is the answer; 0 from recv means the peer closed without one.
    return n == 1 ? std::nullopt
                  : std::optional<std::string>("it closed the connection unanswered");
}

std::string framed(std::uint32_t data_id, const std::string& data) {
    const FrameHeader header{data_id, static_cast<std::uint32_t>(data.size())};
    // The header goes out as raw host-order bytes, which the receiver on the same machine copies
    // back unchanged.
    std::string message(reinterpret_cast<const char*>(&header), sizeof(header));
    return message + data;
}

// Compares the peer's uid from SO_PEERCRED with ours; other users' connections are closed unread.
bool peer_is_this_user(int fd) {
    ucred credentials{};
    socklen_t size = sizeof(credentials);
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
           credentials.uid == getuid();
}

}  // namespace

// One accepted connection. Its address is the user data of both its GLib sources, so it stays
// valid only until drop erases it from connections_.
struct SingleInstanceGuard::Connection {
    SingleInstanceGuard* guard = nullptr;
    int fd = -1;
    unsigned source = 0;
    unsigned deadline = 0;  // drops a connection whose message does not come in time
    // Bytes gathered so far, kept until a whole frame has arrived.
    std::string received;
};

InstancePaths instance_paths(const std::string& dir, const std::string& identifier) {
    return {dir + "/" + identifier + "-sim", dir + "/" + identifier + "-sic"};
}

SingleInstanceGuard::SingleInstanceGuard(InstancePaths paths, SecondStartHandler on_second_start,
                                         std::chrono::milliseconds connection_limit)
    : paths_(std::move(paths)),
      on_second_start_(std::move(on_second_start)),
      connection_limit_(connection_limit) {}

SingleInstanceGuard::~SingleInstanceGuard() {
    release();
}

SingleInstanceGuard::Name SingleInstanceGuard::take_name() {
    // Close-on-exec: a program we launch must never inherit, and so keep, the name.
    lock_fd_ = open(paths_.lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock_fd_ < 0) {
        return Name::Unavailable;
    }
    // A non-blocking exclusive lock: success means no other process holds the name, and the name
    // stays held as long as lock_fd_ is open.
    if (flock(lock_fd_, LOCK_EX | LOCK_NB) == 0) {
        return Name::Taken;
    }
    close(lock_fd_);
    lock_fd_ = -1;
    return Name::HeldElsewhere;
}

SingleInstanceGuard::Outcome SingleInstanceGuard::start(const SecondStart& start,
                                                        std::chrono::milliseconds timeout) {
    using namespace std::chrono_literals;
    // Clears a note left by an earlier call, so unanswered_ speaks only of this one.
    unanswered_.reset();
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const std::string message = framed(kHandOverDataId, encode_hand_over(start));
    std::optional<std::string> why;
    // A running instance that is busy, or whose connections are all taken, closes ours
    // unanswered: try again, a little later each time, until the time is up.
    for (auto pause = 20ms;; pause = std::min<std::chrono::milliseconds>(pause * 2, 500ms)) {
        // The lock is tried on every turn, so if the running instance exits between tries, this
        // process becomes the receiver.
        const Name name = take_name();
        if (name == Name::Taken) {
            listen_on_socket();
            return Outcome::Running;
        }
        if (name == Name::Unavailable) {
            return Outcome::Unguarded;
        }
        // Every try shares the one deadline, so connecting and sending also count against the
        // timeout.
        const int fd = connect_to_receiver(paths_.socket, deadline);
        if (fd < 0) {
            // The running instance is still starting or already ending.
            return Outcome::Unguarded;
        }
        why = send_and_wait(fd, message, deadline);
        close(fd);
        if (!why) {
            return Outcome::HandedOver;
        }
        // Gives up rather than sleep past the deadline: with 300 ms left and a pause of 320 ms,
        // the loop ends here.
        if (std::chrono::steady_clock::now() + pause >= deadline) {
            break;
        }
        std::this_thread::sleep_for(pause);
    }
    // The lock is held elsewhere, so the outcome is still HandedOver; unanswered_ records why,
    // e.g. "... within 1000 ms (it did not answer)".
    unanswered_ = "the running instance did not take the hand-over within " +
                  std::to_string(timeout.count()) + " ms (" + *why + ")";
    return Outcome::HandedOver;
}

bool SingleInstanceGuard::listen_on_socket() {
    const auto address = socket_address(paths_.socket);
    if (!address) {
        return false;
    }
    listen_fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listen_fd_ < 0) {
        return false;
    }
    // Whoever held the lock before us has gone; its socket file may be left behind.
    unlink(paths_.socket.c_str());
    if (bind(listen_fd_, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0 ||
        listen(listen_fd_, 8) != 0) {
        close(listen_fd_);
        listen_fd_ = -1;
        return false;
    }
    watch_listener();
    return true;
}

void SingleInstanceGuard::watch_listener() {
    // The watch stays while accept_one returns true; when it returns false, accept_one has already
    // arranged a new watch.
    listen_source_ = g_unix_fd_add(
        listen_fd_, G_IO_IN,
        [](int, GIOCondition, gpointer self) -> gboolean {
            return static_cast<SingleInstanceGuard*>(self)->accept_one() ? G_SOURCE_CONTINUE
                                                                         : G_SOURCE_REMOVE;
        },
        this);
}

bool SingleInstanceGuard::accept_one() {
    const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
        // Other errors, such as EAGAIN or a connection gone before accept, leave the watch in
        // place.
        if (errno != EMFILE && errno != ENFILE && errno != ENOBUFS && errno != ENOMEM) {
            return true;
        }
        // The waiting connection keeps the socket readable: watching it now would spin.
        listen_source_ = g_timeout_add(
            static_cast<guint>(kAcceptBackOff.count()),
            [](gpointer self) -> gboolean {
                static_cast<SingleInstanceGuard*>(self)->watch_listener();
                return G_SOURCE_REMOVE;
            },
            this);
        return false;
    }
    if (!peer_is_this_user(fd)) {
        close(fd);
        return true;
    }
    // At the limit, the oldest connection is dropped, so at most kMaxConnections stay open.
    if (connections_.size() >= kMaxConnections) {
        drop(*connections_.front());
    }
    auto connection = std::make_unique<Connection>();
    connection->guard = this;
    connection->fd = fd;
    // read_from removes the source (and the connection) once it is done with it.
    connection->source = g_unix_fd_add(
        fd, G_IO_IN,
        [](int, GIOCondition, gpointer data) -> gboolean {
            auto* c = static_cast<Connection*>(data);
            c->guard->read_from(*c);
            // When read_from has dropped the connection, drop has already destroyed this source,
            // so the value returned no longer matters.
            return G_SOURCE_CONTINUE;
        },
        connection.get());
    connection->deadline = g_timeout_add(
        static_cast<guint>(connection_limit_.count()),
        [](gpointer data) -> gboolean {
            auto* c = static_cast<Connection*>(data);
            c->deadline = 0;  // this source ends with the call
            c->guard->drop(*c);
            return G_SOURCE_REMOVE;
        },
        connection.get());
    connections_.push_back(std::move(connection));
    return true;
}

void SingleInstanceGuard::read_from(Connection& connection) {
    char buffer[65536];
    // Reads up to 64 KiB per wake-up; a message may take several wake-ups to arrive.
    const ssize_t n = recv(connection.fd, buffer, sizeof(buffer), 0);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        return;
    }
    // 0 means the peer closed; a negative value is any other error.
    if (n <= 0) {
        drop(connection);
        return;
    }
    connection.received.append(buffer, static_cast<std::size_t>(n));
    if (connection.received.size() < sizeof(FrameHeader)) {
        return;
    }
    FrameHeader header{};
    std::memcpy(&header, connection.received.data(), sizeof(header));
    // The length is checked as soon as the header is complete, before any wait for the data.
    if (header.length > kMaxDataLength) {
        drop(connection);
        return;
    }
    const std::string_view data = std::string_view(connection.received).substr(sizeof(header));
    if (data.size() < header.length) {
        return;
    }
    // Bytes after the declared length are ignored. When decode_hand_over gives nothing, the
    // handler is not called, but the answer is still sent.
    if (const auto second_start = decode_hand_over(header.data_id, data.substr(0, header.length))) {
        on_second_start_(*second_start);
    }
    // The answer tells the sender that its message has been handled.
    [[maybe_unused]] const ssize_t answered = send(connection.fd, "", 1, MSG_NOSIGNAL);
    // The connection carries one message: it is closed right after the answer.
    drop(connection);
}

void SingleInstanceGuard::drop(Connection& connection) {
    // Sources and descriptor go before the list entry, because erasing the entry frees the
    // Connection that `connection` refers to.
    g_source_remove(connection.source);
    // deadline is 0 when its timer fired and is ending itself, so it is not removed twice.
    if (connection.deadline != 0) {
        g_source_remove(connection.deadline);
    }
    close(connection.fd);
    connections_.remove_if([&](const auto& c) { return c.get() == &connection; });
}

void SingleInstanceGuard::release() {
    // Each drop erases the front entry, so the loop ends.
    while (!connections_.empty()) {
        drop(*connections_.front());
    }
    if (listen_fd_ >= 0) {
        if (listen_source_ != 0) {
            g_source_remove(listen_source_);
        }
        close(listen_fd_);
        listen_fd_ = -1;
        // The socket file is removed while the lock is still held, so no new receiver can have
        // bound it yet.
        unlink(paths_.socket.c_str());
    }
    if (lock_fd_ >= 0) {
        // Closing the descriptor releases the flock, so the next start can take the name.
        close(lock_fd_);
        lock_fd_ = -1;
    }
}

}  // namespace ostrel::framework
