#include "git/discard/set_aside.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <vector>

#include "git/discard/footprint.h"
#include "platform/remove_beneath.h"
#include "platform/spawn.h"

namespace ostrel::git {
namespace {

std::string system_error() {
    return platform::os_error_text(errno);
}

// Moves `from` to `to` unless something stands at `to`: a save there must not be replaced.
bool move_to_free_place(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL)
        return false;
    struct stat info {};  // a file system that cannot refuse to replace
    if (lstat(to.c_str(), &info) == 0) {
        errno = EEXIST;
        return false;
    }
    return rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

std::string set_aside_folder(const std::string& git_dir) {
    static std::atomic<unsigned> count{0};
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return git_dir + "/ostrel-discard/" +
           std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()) +
           "-" + std::to_string(getpid()) + "-" + std::to_string(count++);
}

SetAside::SetAside(std::string root, std::string folder)
    : root_(std::move(root)), folder_(std::move(folder)) {}

SetAside::~SetAside() {
    if (names_fd_ >= 0)
        close(names_fd_);
}

std::optional<std::string> SetAside::open_folder() {
    if (names_fd_ >= 0)
        return std::nullopt;
    const std::string parent = folder_.substr(0, folder_.rfind('/'));
    if ((mkdir(parent.c_str(), 0700) != 0 && errno != EEXIST) || mkdir(folder_.c_str(), 0700) != 0)
        return "cannot make " + folder_ + ": " + system_error();
    names_fd_ = open((folder_ + "/names").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (names_fd_ < 0)
        return "cannot make " + folder_ + "/names: " + system_error();
    return std::nullopt;
}

std::optional<std::string> SetAside::keep_note(const std::string& file, const std::string& bytes) {
    if (auto unusable = open_folder())
        return unusable;
    const std::string full = folder_ + "/" + file;
    const int fd = open(full.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return "cannot make " + full + ": " + system_error();
    const bool whole = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    const int number = errno;
    close(fd);
    if (!whole)
        return "cannot write " + full + ": " + platform::os_error_text(number);
    notes_.push_back(file);
    return std::nullopt;
}

std::optional<std::string> SetAside::list_name(const std::string& name, unsigned& number) {
    if (auto unusable = open_folder())
        return unusable;
    number = next_++;
    const std::string line = std::to_string(number) + "\t" + name + std::string(1, '\0');
    if (write(names_fd_, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        return "cannot write " + folder_ + "/names: " + system_error();
    return std::nullopt;
}

std::string SetAside::place_of(unsigned number) const {
    return folder_ + "/" + std::to_string(number);
}

std::optional<std::string> SetAside::move_out(const std::string& name) {
    const std::string full = root_ + "/" + name;
    struct stat info {};
    if (lstat(full.c_str(), &info) != 0) {
        if (errno != ENOENT && errno != ENOTDIR)
            return system_error();
        cleared_.insert(name);  // whatever stands there later is git's
        return std::nullopt;
    }
    unsigned number = 0;
    if (auto unlisted = list_name(name, number))
        return unlisted;
    if (rename(full.c_str(), place_of(number).c_str()) != 0)
        return system_error();
    kept_[name] = number;
    cleared_.insert(name);
    return std::nullopt;
}

platform::Removal SetAside::take_out(const std::string& name, const EntryMover& move) {
    unsigned number = 0;
    if (auto unlisted = list_name(name, number))
        return {platform::Removal::Outcome::Failed, "Not deleted: " + *unlisted};
    const std::string place = place_of(number);
    platform::Removal removal = move(root_, name, place);
    struct stat info {};
    if (lstat(place.c_str(), &info) == 0)
        kept_[name] = number;  // whatever the mover says, what was moved is kept until dropped
    return removal;
}

std::optional<std::string> SetAside::put_back(
    const std::string& name, const std::function<bool(const std::string&)>& written_by_git) {
    if (!cleared_.contains(name))
        return std::nullopt;  // never moved: what stands there is still the user's
    const std::string full = root_ + "/" + name;
    struct stat info {};
    if (lstat(full.c_str(), &info) == 0) {
        // Git writes files and links there; a folder holding anything is another program's.
        const bool folder = S_ISDIR(info.st_mode);
        if (!folder && !written_by_git(name))
            return kept_elsewhere(name);
        if ((folder ? rmdir(full.c_str()) : unlink(full.c_str())) != 0 && errno != ENOENT) {
            if (errno == ENOTEMPTY || errno == EEXIST)
                return kept_elsewhere(name);
            return "cannot remove what git wrote at " + name + ": " + system_error();
        }
    } else if (errno != ENOENT && errno != ENOTDIR) {
        return "cannot read " + name + ": " + system_error();
    }
    const auto kept = kept_.find(name);
    if (kept == kept_.end())
        return std::nullopt;
    const std::string from = place_of(kept->second);
    if (!move_to_free_place(from, full))
        return errno == EEXIST
                   ? kept_elsewhere(name)
                   : "cannot put " + name + " back from " + from + ": " + system_error();
    kept_.erase(kept);
    return std::nullopt;
}

std::string SetAside::kept_elsewhere(const std::string& name) const {
    const auto kept = kept_.find(name);
    const std::string what =
        name + " was written by another program during the discard and is " + "left as it is";
    if (kept == kept_.end())
        return what;
    return what + "; what was there before is kept in " + place_of(kept->second);
}

void SetAside::drop(const std::string& name) {
    const auto kept = kept_.find(name);
    if (kept == kept_.end())
        return;
    // Never follows a link in the entry: an untracked folder may hold links to anywhere.
    const platform::Removal removal =
        platform::remove_beneath(folder_, std::to_string(kept->second), {});
    if (removal.outcome == platform::Removal::Outcome::Removed ||
        removal.outcome == platform::Removal::Outcome::Missing)
        kept_.erase(kept);
}

void SetAside::finish() {
    if (names_fd_ < 0 || !kept_.empty())
        return;
    close(names_fd_);
    names_fd_ = -1;
    unlink((folder_ + "/names").c_str());
    for (const std::string& note : notes_)
        unlink((folder_ + "/" + note).c_str());
    rmdir(folder_.c_str());
    rmdir(folder_.substr(0, folder_.rfind('/')).c_str());  // kept while another discard runs
}

void SetAside::record_folders(const std::string& name) {
    for (const std::string& parent : parents(name)) {
        if (folder_modes_.contains(parent))
            continue;
        struct stat info {};
        const bool folder =
            lstat((root_ + "/" + parent).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        folder_modes_[parent] = folder ? std::optional<mode_t>(info.st_mode & 07777) : std::nullopt;
    }
}

void SetAside::restore_folders(const std::string& name) {
    const std::vector<std::string> on_the_way = parents(name);
    for (const std::string& parent : on_the_way) {
        const auto recorded = folder_modes_.find(parent);
        if (recorded == folder_modes_.end() || !recorded->second)
            continue;
        const std::string full = root_ + "/" + parent;
        struct stat info {};
        if (lstat(full.c_str(), &info) != 0 && mkdir(full.c_str(), *recorded->second) != 0)
            return;
        if ((info.st_mode & 07777) != *recorded->second)
            chmod(full.c_str(), *recorded->second);  // mkdir applied the umask
    }
    for (auto it = on_the_way.rbegin(); it != on_the_way.rend(); ++it) {
        const auto recorded = folder_modes_.find(*it);
        if (recorded != folder_modes_.end() && !recorded->second)
            rmdir((root_ + "/" + *it).c_str());  // fails, as it should, unless git made it empty
    }
}

}  // namespace ostrel::git
