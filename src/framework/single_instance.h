#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/hand_over.h"

namespace ostrel::framework {

// How long a second start waits for the running instance to take its hand-over, and how
// long the running instance keeps a connection open for one.
inline constexpr std::chrono::milliseconds kHandOverTimeout{10'000};
// Connections the running instance holds open at once; one more closes the oldest, which has
// waited longest without sending a whole message (a second start sends at once).
inline constexpr std::size_t kMaxConnections = 8;
// How long the running instance stops accepting when it has no descriptor left.
inline constexpr std::chrono::milliseconds kAcceptBackOff{250};

// Where the guard keeps its name: a lock file (`<identifier>-sim`) held with flock while
// this process is the running instance, and the socket (`<identifier>-sic`) on which the
// running instance receives the hand-over of a second start.
struct InstancePaths {
    std::string lock;
    std::string socket;
};
InstancePaths instance_paths(const std::string& dir, const std::string& identifier);

using SecondStartHandler = std::function<void(const SecondStart&)>;

// Keeps one running instance per user: the first start holds the name and receives second
// starts on the GLib main loop; a later start hands its folder and arguments over instead.
class SingleInstanceGuard {
  public:
    enum class Outcome {
        Running,     // this process holds the name (and receives when the socket could be made)
        HandedOver,  // another instance took the hand-over; this process should end with 0
        Unguarded,   // the name is held but nobody receives: start normally, without the name
    };

    SingleInstanceGuard(InstancePaths paths, SecondStartHandler on_second_start,
                        std::chrono::milliseconds connection_limit = kHandOverTimeout);
    ~SingleInstanceGuard();
    SingleInstanceGuard(const SingleInstanceGuard&) = delete;
    SingleInstanceGuard& operator=(const SingleInstanceGuard&) = delete;

    // Takes the name, or hands `start` to the instance holding it. The hand-over is done when
    // that instance answers it; until then it is tried again for at most `timeout`, and then
    // counted as handed over all the same, with `unanswered()` saying why.
    Outcome start(const SecondStart& start, std::chrono::milliseconds timeout = kHandOverTimeout);

    // Why the last hand-over ended without an answer; absent when it was answered.
    const std::optional<std::string>& unanswered() const { return unanswered_; }

    // Frees the name (socket first, then the lock) so that the next start becomes the
    // running instance. Safe to call more than once.
    void release();

  private:
    struct Connection;
    // False when accepting must pause (no descriptor left).
    bool accept_one();
    void watch_listener();
    void read_from(Connection& connection);
    void drop(Connection& connection);
    bool listen_on_socket();
    enum class Name { Taken, HeldElsewhere, Unavailable };
    Name take_name();

    InstancePaths paths_;
    SecondStartHandler on_second_start_;
    std::chrono::milliseconds connection_limit_;
    int lock_fd_ = -1;
    int listen_fd_ = -1;
    unsigned listen_source_ = 0;  // the listener's watch, or its back-off timer
    std::list<std::unique_ptr<Connection>> connections_;  // the oldest first
    std::optional<std::string> unanswered_;
};

}  // namespace ostrel::framework
