#include "platform/remove_beneath.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <utility>
#include <vector>

#include "platform/paths.h"
#include "platform/spawn.h"

namespace ostrel::platform {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0)
            close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    // The old descriptor is closed when `other` goes.
    Fd& operator=(Fd&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }

  private:
    int fd_;
};

Removal failed(int error_number) {
    return {Removal::Outcome::Failed, os_error_text(error_number), error_number};
}

// The names in an open folder, read through a duplicate so that `folder` stays usable.
std::optional<std::vector<std::string>> entries(int folder, int& error_number) {
    const int copy = dup(folder);
    DIR* dir = copy >= 0 ? fdopendir(copy) : nullptr;
    if (!dir) {
        error_number = errno;
        if (copy >= 0)
            close(copy);
        return std::nullopt;
    }
    rewinddir(dir);
    std::vector<std::string> names;
    errno = 0;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    error_number = errno;
    closedir(dir);
    if (error_number != 0)
        return std::nullopt;
    return names;
}

// Opening a link as a folder without following it says "not a directory"; say what it is.
int link_refusal(int parent, const std::string& name, int error_number) {
    struct stat info {};
    if (error_number == ENOTDIR && fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(info.st_mode)) {
        return ELOOP;
    }
    return error_number;
}

bool is_folder(int parent, const std::string& name) {
    struct stat info {};
    return fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
}

// Whether `protected_name` occurs anywhere below the open folder (links not entered).
bool holds_name(int folder, std::string_view protected_name) {
    int error_number = 0;
    const auto names = entries(folder, error_number);
    if (!names)
        return false;
    for (const std::string& name : *names) {
        if (name == protected_name)
            return true;
        if (!is_folder(folder, name))
            continue;
        Fd child(openat(folder, name.c_str(), kFolderFlags));
        if (child.ok() && holds_name(child.get(), protected_name))
            return true;
    }
    return false;
}

// Removes everything inside the open folder; gives the first error number, 0 when none.
int remove_contents(int folder) {
    int error_number = 0;
    const auto names = entries(folder, error_number);
    if (!names)
        return error_number;
    for (const std::string& name : *names) {
        int flags = 0;
        if (is_folder(folder, name)) {
            Fd child(openat(folder, name.c_str(), kFolderFlags));
            if (!child.ok()) {
                if (errno == ENOENT)
                    continue;
                return errno;
            }
            if (int error = remove_contents(child.get()))
                return error;
            flags = AT_REMOVEDIR;
        }
        if (unlinkat(folder, name.c_str(), flags) != 0 && errno != ENOENT)
            return errno;
    }
    return 0;
}

// Opens, as `folder`, the folder that holds the last component of `relative`, without following
// a link on the way, and gives that component as `name`; a Removal when that cannot be done.
std::optional<Removal> open_parent(const std::string& root, const std::string& relative, Fd& folder,
                                   std::string& name) {
    const std::vector<std::string> parts = path_components(relative);
    if (root.find('\0') != std::string::npos || relative.find('\0') != std::string::npos ||
        parts.empty()) {
        return failed(EINVAL);
    }
    Fd top(open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!top.ok())
        return failed(errno);
    folder = std::move(top);
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        Fd next(openat(folder.get(), parts[i].c_str(), kFolderFlags));
        if (!next.ok())
            return errno == ENOENT ? Removal{Removal::Outcome::Missing, {}}
                                   : failed(link_refusal(folder.get(), parts[i], errno));
        folder = std::move(next);
    }
    name = parts.back();
    return std::nullopt;
}

Removal missing_or_failed(int error_number) {
    return error_number == ENOENT ? Removal{Removal::Outcome::Missing, {}} : failed(error_number);
}

// Reaches the entry `relative` inside `root` as open_parent does, and tells whether it is a
// folder; a Removal when it may not be taken (Kept: a folder holding `protected_name`).
std::optional<Removal> reach(const std::string& root, const std::string& relative,
                             std::string_view protected_name, Fd& folder, std::string& name,
                             bool& is_dir) {
    if (auto refused = open_parent(root, relative, folder, name))
        return refused;
    struct stat info {};
    if (fstatat(folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return missing_or_failed(errno);
    is_dir = S_ISDIR(info.st_mode);
    if (!is_dir || protected_name.empty())
        return std::nullopt;
    Fd target(openat(folder.get(), name.c_str(), kFolderFlags));
    if (!target.ok())
        return failed(errno);
    if (holds_name(target.get(), protected_name))
        return Removal{Removal::Outcome::Kept, {}};
    return std::nullopt;
}

}  // namespace

Removal remove_beneath(const std::string& root, const std::string& relative,
                       std::string_view protected_name) {
    Fd folder(-1);
    std::string name;
    bool is_dir = false;
    if (auto refused = reach(root, relative, protected_name, folder, name, is_dir))
        return *refused;
    if (is_dir) {
        Fd target(openat(folder.get(), name.c_str(), kFolderFlags));
        if (!target.ok())
            return failed(errno);
        if (int error = remove_contents(target.get()))
            return failed(error);
    }
    if (unlinkat(folder.get(), name.c_str(), is_dir ? AT_REMOVEDIR : 0) != 0)
        return missing_or_failed(errno);
    return {Removal::Outcome::Removed, {}};
}

Removal move_beneath(const std::string& root, const std::string& relative,
                     std::string_view protected_name, const std::string& to) {
    Fd folder(-1);
    std::string name;
    bool is_dir = false;
    if (auto refused = reach(root, relative, protected_name, folder, name, is_dir))
        return *refused;
    if (renameat(folder.get(), name.c_str(), AT_FDCWD, to.c_str()) != 0)
        return missing_or_failed(errno);
    return {Removal::Outcome::Removed, {}};
}

}  // namespace ostrel::platform
