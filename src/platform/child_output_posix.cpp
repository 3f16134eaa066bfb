#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <vector>

#include "platform/child_output.h"
#include "platform/process_group.h"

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

// The inode numbers of the output pipes, by which the processes holding them are found.
std::vector<ino_t> pipe_inodes(int out_fd, int err_fd) {
    std::vector<ino_t> inodes;
    for (int fd : {out_fd, err_fd}) {
        struct stat about {};
        if (fstat(fd, &about) == 0)
            inodes.push_back(about.st_ino);
    }
    return inodes;
}

// Reaps the child if it has exited (waiting for it with `wait_flag` 0), first ending what of
// its process group holds the pipes `pipes`, when there are any.
bool reaped(pid_t child, int& status, const std::vector<ino_t>& pipes, int wait_flag = WNOHANG) {
    if (!exited_unreaped(child, wait_flag))
        return false;
    if (!pipes.empty())
        end_pipe_holders(child, pipes);
    pid_t answer;
    do {
        answer = waitpid(child, &status, wait_flag);
    } while (answer < 0 && errno == EINTR);
    return answer != 0;
}

// Milliseconds from now until `moment`, at least 0.
int ms_until(std::chrono::steady_clock::time_point moment) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        moment - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<long long>(0, left.count()));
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

CollectedExit collect_output_until_exit(pid_t child, int out_fd, int err_fd, std::string& out,
                                        std::string& err, const GroupEnding& ending,
                                        const std::function<void(std::string_view)>& out_stream) {
    // Readable once the child has exited, whoever else holds its pipes. Called directly:
    // the C library's declaration of it cannot be linked from C++ in every version.
    const int exit_fd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    pollfd fds[3] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}, {exit_fd, POLLIN, 0}};
    static const std::function<void(std::string_view)> kept;
    const Sink sinks[2] = {{out, out_stream}, {err, kept}};
    const std::vector<ino_t> pipes = pipe_inodes(out_fd, err_fd);
    const std::vector<ino_t> no_pipes;
    const std::vector<ino_t>& ended_after_exit = ending.after_exit ? pipes : no_pipes;
    const RunWatch* watch = ending.watch;
    auto next_look =
        std::chrono::steady_clock::now() + (watch ? watch->interval : std::chrono::milliseconds{0});
    CollectedExit collected;
    bool exited = false;
    while (!exited && (fds[0].fd >= 0 || fds[1].fd >= 0)) {
        int timeout = exit_fd >= 0 ? -1 : kExitCheckMs;
        if (watch)
            timeout = timeout < 0 ? ms_until(next_look) : std::min(timeout, ms_until(next_look));
        if (poll(fds, 3, timeout) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd >= 0 && fds[i].revents != 0 && !read_some(fds[i].fd, sinks[i]))
                fds[i].fd = -1;
        }
        if (watch && std::chrono::steady_clock::now() >= next_look) {
            if (watch->should_end(child)) {
                // Unreaped, the child keeps its number: the kill cannot reach another process.
                kill(child, SIGKILL);
                end_pipe_holders(child, pipes);
                collected.ended_by_watch = true;
                watch = nullptr;
            } else {
                next_look = std::chrono::steady_clock::now() + watch->interval;
            }
        }
        if (exit_fd < 0 || fds[2].revents != 0)
            exited = reaped(child, collected.status, ended_after_exit);
    }
    if (exited) {
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd >= 0)
                take_waiting(fds[i].fd, sinks[i]);
        }
    } else {
        reaped(child, collected.status, ended_after_exit, 0);
    }
    if (exit_fd >= 0)
        close(exit_fd);
    return collected;
}

}  // namespace ostrel::platform
