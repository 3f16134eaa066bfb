/*
 * Opens the worktree top as an O_PATH folder descriptor, shared by copies and closed with the last
 * one.
 */
#include "git/discard/open_top.h"

#include <fcntl.h>
#include <unistd.h>

namespace ostrel::git {

OpenTop::OpenTop(const std::string& root)
    : fd_(new int(open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)), [](const int* fd) {
          if (*fd >= 0)
              close(*fd);
          delete fd;
      }) {}

}  // namespace ostrel::git
