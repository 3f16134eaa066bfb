#pragma once

#include <memory>
#include <string>

namespace ostrel::git {

// The worktree's top folder held open, for calls that reach names below it from there (the
// *at calls): a name is then limited only as a path relative to the top, as git reaches it, not
// with the top's own path in front. Copies share the one descriptor; when the folder cannot be
// opened, fd() is -1 and every call on it fails.
class OpenTop {
  public:
    explicit OpenTop(const std::string& root);
    int fd() const { return *fd_; }

  private:
    std::shared_ptr<const int> fd_;
};

}  // namespace ostrel::git
