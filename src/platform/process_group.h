#pragma once

#include <sys/types.h>

#include <string_view>
#include <vector>

namespace ostrel::platform {

// One process of a process group as the system shows it at the moment it was read.
struct GroupMember {
    pid_t pid = 0;
    char state = '?';                  // R running, S sleeping, D waiting for a disk, ...
    unsigned long long cpu_ticks = 0;  // processor time used so far, in clock ticks
};

// The processes whose process group is `group`; empty when it has none (or /proc is absent).
std::vector<GroupMember> process_group_members(pid_t group);

// The inode numbers of what `pid` holds open of one kind: "socket" or "pipe".
std::vector<ino_t> held_inodes(pid_t pid, std::string_view kind);

// Kills every process of `group` that holds open one of the pipes `pipes` (inode numbers).
// A process that has let go of them (a daemon that moved its output to /dev/null) lives on.
void end_pipe_holders(pid_t group, const std::vector<ino_t>& pipes);

}  // namespace ostrel::platform
