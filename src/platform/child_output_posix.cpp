#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/child_output.h"

namespace ostrel::platform {
namespace {

// Where the system gives no descriptor for the child's exit, how often to look for it
// while the pipes are quiet.
constexpr int kExitCheckMs = 50;

constexpr std::size_t kReadSize = 65536;

// Whether the child has exited; it is left unreaped, so its pid, which is also its process
// group's id, cannot have been given to another process yet.
bool exited_unreaped(pid_t child, int wait_flag) {
    siginfo_t info{};
    int answer;
    do {
        answer = waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT | wait_flag);
    } while (answer < 0 && errno == EINTR);
    return answer != 0 || info.si_pid == child;
}

// Reaps the child if it has exited (waiting for it with `wait_flag` 0), first ending what it
// left running in its process group when asked to.
bool reaped(pid_t child, int& status, bool end_group, int wait_flag = WNOHANG) {
    if (!exited_unreaped(child, wait_flag))
        return false;
    if (end_group)
        kill(-child, SIGKILL);
    pid_t answer;
    do {
        answer = waitpid(child, &status, wait_flag);
    } while (answer < 0 && errno == EINTR);
    return answer != 0;
}

// Where one pipe's bytes go: handed on as they come, or kept.
struct Sink {
    std::string& kept;
    const std::function<void(std::string_view)>& stream;

    void take(const char* bytes, std::size_t size) const {
        if (stream)
            stream(std::string_view(bytes, size));
        else
            kept.append(bytes, size);
    }
};

// Takes one read's worth; false once the pipe is done (end of file or an error).
bool read_some(int fd, const Sink& sink) {
    char buffer[kReadSize];
    ssize_t n;
    do {
        n = read(fd, buffer, sizeof buffer);
    } while (n < 0 && errno == EINTR);
    if (n <= 0)
        return false;
    sink.take(buffer, static_cast<std::size_t>(n));
    return true;
}

// Takes the bytes already in the pipe and no more, so a background writer cannot hold us.
void take_waiting(int fd, const Sink& sink) {
    int waiting = 0;
    if (ioctl(fd, FIONREAD, &waiting) != 0)
        return;
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    auto left = static_cast<std::size_t>(waiting);
    char buffer[kReadSize];
    while (left > 0) {
        const ssize_t n = read(fd, buffer, std::min(left, sizeof buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        sink.take(buffer, static_cast<std::size_t>(n));
        left -= static_cast<std::size_t>(n);
    }
}

}  // namespace

int collect_output_until_exit(pid_t child, int out_fd, int err_fd, std::string& out,
                              std::string& err, bool end_group,
                              const std::function<void(std::string_view)>& out_stream) {
    // Readable once the child has exited, whoever else holds its pipes. Called directly:
    // the C library's declaration of it cannot be linked from C++ in every version.
    const int exit_fd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    pollfd fds[3] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}, {exit_fd, POLLIN, 0}};
    static const std::function<void(std::string_view)> kept;
    const Sink sinks[2] = {{out, out_stream}, {err, kept}};
    int status = 0;
    bool exited = false;
    while (!exited && (fds[0].fd >= 0 || fds[1].fd >= 0)) {
        if (poll(fds, 3, exit_fd >= 0 ? -1 : kExitCheckMs) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd >= 0 && fds[i].revents != 0 && !read_some(fds[i].fd, sinks[i]))
                fds[i].fd = -1;
        }
        if (exit_fd < 0 || fds[2].revents != 0)
            exited = reaped(child, status, end_group);
    }
    if (exited) {
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd >= 0)
                take_waiting(fds[i].fd, sinks[i]);
        }
    } else {
        reaped(child, status, end_group, 0);
    }
    if (exit_fd >= 0)
        close(exit_fd);
    return status;
}

}  // namespace ostrel::platform
