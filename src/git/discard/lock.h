#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace ostrel::git {

// Keeps two discards of one worktree from interleaving: each holds a lock on a file in the
// worktree's git folder for its whole run. The system drops the lock with its holder, so one
// that died leaves nothing to clean up.
class DiscardLock {
  public:
    enum class State {
        Held,         // this discard may go on
        Busy,         // another discard kept it for the whole wait
        Unavailable,  // the git folder cannot be written: git can change nothing there either
    };

    // Waits up to `wait` for a discard that runs to end.
    DiscardLock(const std::string& git_dir, std::chrono::milliseconds wait);
    ~DiscardLock();
    DiscardLock(const DiscardLock&) = delete;
    DiscardLock& operator=(const DiscardLock&) = delete;

    State state() const { return state_; }

  private:
    int fd_ = -1;
    State state_ = State::Unavailable;
};

// How long a discard waits for another one of its worktree.
inline constexpr std::chrono::milliseconds kDiscardLockWait{3000};

}  // namespace ostrel::git
