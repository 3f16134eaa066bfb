#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

namespace ostrel::platform {

// Reads the child's two output pipes while it runs, so neither can fill up and stall it, and
// reaps it. Ends when the child has exited: what it wrote before exiting is taken, and the
// pipes are then left alone, since a background process the child started may hold them
// open for as long as it lives. With `end_group`, what the child left running in its process
// group is killed once it has exited. With `out_stream`, standard output goes to it instead of
// `out`. Gives the wait status.
int collect_output_until_exit(pid_t child, int out_fd, int err_fd, std::string& out,
                              std::string& err, bool end_group = false,
                              const std::function<void(std::string_view)>& out_stream = {});

}  // namespace ostrel::platform
