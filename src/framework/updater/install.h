#pragma once

#include <functional>
#include <string>

#include "framework/updater/outcome.h"

namespace ostrel::framework::updater {

// The file-system calls of the update's install step that can fail for reasons a test
// cannot make real when it runs as root (a folder it may not write, a failing rename).
struct InstallSystem {
    // 0 when the folder may be written, else the errno.
    std::function<int(const std::string& folder)> writable;
    // As rename(2): 0, or -1 with errno set.
    std::function<int(const char* from, const char* to)> rename;

    static InstallSystem real();
};

// A file descriptor that closes itself.
class OwnedFd {
  public:
    OwnedFd() = default;
    explicit OwnedFd(int fd) : fd_(fd) {}
    ~OwnedFd();
    OwnedFd(OwnedFd&& other) noexcept : fd_(other.release()) {}
    OwnedFd& operator=(OwnedFd&& other) noexcept;
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;

    int get() const { return fd_; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

  private:
    int fd_ = -1;
};

// A private (0600), nameless file in the folder of `executable`, for the downloaded
// package: it shares the executable's file system and nobody else can open it. A folder
// that cannot be written is an error naming it.
Outcome<OwnedFd> open_package_file(const std::string& executable, const InstallSystem& system);

// Takes the `ostrel` executable out of the package (a gzip'ed tar) and puts it in place of
// `executable` in one rename: written to a temporary file in the same folder with the old
// file's mode, flushed to disk, renamed over the old one. Only a regular file is replaced:
// a symbolic link or anything else now at `executable` is an error. On any failure the old
// file is left as it was and the temporary file removed. A new file that is not a program
// for this machine (see check_native_executable) is refused.
Failure install_package(int package_fd, const std::string& executable, const InstallSystem& system);

}  // namespace ostrel::framework::updater
