#include "git/discard/lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace ostrel::git {

DiscardLock::DiscardLock(const std::string& git_dir, std::chrono::milliseconds wait) {
    // Read access is enough for a lock, so a file another user made in a shared repository
    // serves as well; it stays, as removing it could let two holders in.
    fd_ = open((git_dir + "/ostrel-discard.lock").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0)
        return;
    const auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            state_ = State::Held;
            return;
        }
        if (errno != EWOULDBLOCK && errno != EINTR)
            return;
        if (std::chrono::steady_clock::now() >= until) {
            state_ = State::Busy;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

DiscardLock::~DiscardLock() {
    if (fd_ >= 0)
        close(fd_);  // drops the lock
}

}  // namespace ostrel::git
