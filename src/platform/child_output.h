#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

#include "platform/spawn.h"

namespace ostrel::platform {

// What happens to a child's process group beyond the child's own exit.
struct GroupEnding {
    // Once the child has exited, kill what of its group still holds its output pipes.
    bool after_exit = false;
    // While it runs, asked about every interval; when it says so, the child and what of its
    // group holds its output pipes are killed.
    const RunWatch* watch = nullptr;
};

struct CollectedExit {
    int status = 0;  // the wait status
    bool ended_by_watch = false;
};

// Reads the child's two output pipes while it runs, so neither can fill up and stall it, and
// reaps it. Ends when the child has exited: what it wrote before exiting is taken, and the
// pipes are then left alone, since a background process the child started may hold them
// open for as long as it lives. The child must lead its own process group. With `out_stream`,
// standard output goes to it instead of `out`.
CollectedExit collect_output_until_exit(
    pid_t child, int out_fd, int err_fd, std::string& out, std::string& err,
    const GroupEnding& ending = {}, const std::function<void(std::string_view)>& out_stream = {});

}  // namespace ostrel::platform
