/*
 * Writes a buffer as a file's whole content, opening it without following a final link, and
 * returns the system's text for the first failed open, write or close.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/spawn.h"

namespace ostrel::platform {
namespace {

int open_for_rewrite(const std::string& path) {
    const int flags = O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = open(path.c_str(), flags, 0600);
    // A link at the name makes open fail with ELOOP; it is unlinked and the file is created with
    // O_EXCL, which fails if anything reappears there first.
    if (fd < 0 && errno == ELOOP && unlink(path.c_str()) == 0)
        fd = open(path.c_str(), flags | O_EXCL, 0600);
    return fd;
}

}  // namespace

std::optional<std::string> write_file_not_following_links(const std::string& path,
                                                          std::string_view bytes) {
    if (path.find('\0') != std::string::npos)
        return "nul byte found in provided data";
    const int fd = open_for_rewrite(path);
    if (fd < 0)
        return os_error_text(errno);
    std::optional<std::string> failure;
    // A partial write drops what was written and loops again; EINTR just retries.
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            failure = os_error_text(errno);
            break;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    if (close(fd) != 0 && !failure)
        failure = os_error_text(errno);
    return failure;
}

}  // namespace ostrel::platform
