/*
 * Reads /proc to list a process group's members with their state and processor time, to find the
 * socket or pipe inodes a process holds through its descriptor links, and to kill members holding
 * given pipes. end_pipe_holders lists the group afresh on every pass and checks each member's pipe
 * links. A process that exits between reads simply yields nothing.
 */
#include "platform/process_group.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <sstream>
#include <string>

namespace ostrel::platform {
namespace {

std::optional<pid_t> as_pid(const char* name) {
    // Only all-digit names under /proc are processes; others such as "self" are skipped. An empty
    // name is refused before all_of, which would accept it.
    if (*name == '\0' || !std::all_of(name, name + std::char_traits<char>::length(name),
                                      [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return static_cast<pid_t>(std::strtol(name, nullptr, 10));
}

std::string small_file(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::string text;
    char buffer[1024];
    ssize_t n;
    // Reads to end of file and retries on EINTR; any other read error ends the loop with what was
    // read, and a missing file gives an empty text that read_stat rejects.
    while ((n = read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0)
            text.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return text;
}

// The process's state, process group and processor time from its stat line; the command
// name before them may hold blanks and parentheses, so the fields start after its last ')'.
std::optional<std::pair<pid_t, GroupMember>> read_stat(pid_t pid) {
    const std::string text = small_file("/proc/" + std::to_string(pid) + "/stat");
    const auto name_end = text.rfind(')');
    if (name_end == std::string::npos)
        return std::nullopt;
    // For "12 (a) b) S 1 12 ..." the last ')' is the one after "b", so the fields start at " S",
    // followed by the parent and the group.
    std::istringstream fields(text.substr(name_end + 1));
    GroupMember member{pid};
    long long parent, group, skipped;
    unsigned long long user_ticks, system_ticks;
    if (!(fields >> member.state >> parent >> group))
        return std::nullopt;
    // Eight fields are skipped so that the next two read are utime and stime, the 14th and 15th
    // fields of the line.
    for (int field = 6; field <= 13; ++field)  // session .. cmajflt
        fields >> skipped;
    if (!(fields >> user_ticks >> system_ticks))
        return std::nullopt;
    member.cpu_ticks = user_ticks + system_ticks;
    return std::make_pair(static_cast<pid_t>(group), member);
}

bool holds_any(pid_t pid, const std::vector<ino_t>& pipes) {
    const auto held = held_inodes(pid, "pipe");
    return std::any_of(held.begin(), held.end(), [&](ino_t inode) {
        return std::find(pipes.begin(), pipes.end(), inode) != pipes.end();
    });
}

}  // namespace

std::vector<GroupMember> process_group_members(pid_t group) {
    std::vector<GroupMember> members;
    DIR* proc = opendir("/proc");
    if (!proc)
        return members;
    while (const dirent* entry = readdir(proc)) {
        const auto pid = as_pid(entry->d_name);
        if (!pid)
            continue;
        if (auto stat = read_stat(*pid); stat && stat->first == group)
            members.push_back(stat->second);
    }
    closedir(proc);
    return members;
}

std::vector<ino_t> held_inodes(pid_t pid, std::string_view kind) {
    std::vector<ino_t> inodes;
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    DIR* fds = opendir(folder.c_str());
    if (!fds)
        return inodes;
    const std::string prefix = std::string(kind) + ":[";
    while (const dirent* entry = readdir(fds)) {
        char target[64];
        // The entries "." and ".." are not links, so readlinkat fails and they are skipped. The
        // target is not NUL-terminated, so the view uses the returned length.
        const ssize_t length = readlinkat(dirfd(fds), entry->d_name, target, sizeof target - 1);
        if (length <= 0)
            continue;
        const std::string_view link(target, static_cast<std::size_t>(length));
        if (link.substr(0, prefix.size()) == prefix)
            inodes.push_back(static_cast<ino_t>(
                std::strtoull(std::string(link.substr(prefix.size())).c_str(), nullptr, 10)));
    }
    closedir(fds);
    return inodes;
}

void end_pipe_holders(pid_t group, const std::vector<ino_t>& pipes) {
    // Again while a pass finds one, for a holder started by another just before it died.
    constexpr int kMostPasses = 4;
    bool found = true;
    // Stops after a pass that kills nobody, or after four passes.
    for (int pass = 0; found && pass < kMostPasses; ++pass) {
        found = false;
        for (const auto& member : process_group_members(group)) {
            // Held by its pidfd, the process cannot be replaced by another of the same number
            // between the check and the signal.
            const int handle = static_cast<int>(syscall(SYS_pidfd_open, member.pid, 0));
            if (handle < 0)
                continue;
            // A zombie has already closed its descriptors, so it is skipped.
            if (member.state != 'Z' && holds_any(member.pid, pipes)) {
                syscall(SYS_pidfd_send_signal, handle, SIGKILL, nullptr, 0);
                found = true;
            }
            close(handle);
        }
    }
}

}  // namespace ostrel::platform
