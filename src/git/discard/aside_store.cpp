/*
 * Keeps one numbered set-aside folder that is made only on the first `list` or `keep_note`. `make`
 * creates the shared parent (skipped for a hidden store), then the folder, then the `.gitignore`
 * when hidden, and opens `names`, which stays open for appends. The first failure is stored in
 * `broken_`, the folder is removed at once, and every later call gives back that same error.
 * `written_` records the files this store created, so `remove` deletes only those before it tries
 * `rmdir`.
 */
#include "git/discard/aside_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/spawn.h"

namespace ostrel::git {
namespace {

// Reads `errno` when it is called, so it must come right after the failing call and before
// anything that may change `errno`.
std::string system_error() {
    return platform::os_error_text(errno);
}

// A folder with exactly `mode`, whatever the umask; gives the error number, 0 once made.
int make_folder(const std::string& path, mode_t mode) {
    // The folder is made at 0700 and `chmod` then sets the exact bits, because `mkdir` applies the
    // umask to its mode.
    if (mkdir(path.c_str(), 0700) != 0)
        return errno;
    chmod(path.c_str(), mode);
    return 0;
}

mode_t file_mode(mode_t folder_mode) {
    // Keeps only the read and write bits of the folder's mode, so 02770 gives 0660 and 0700 gives
    // 0600.
    return folder_mode & 0666;
}

}  // namespace

mode_t aside_folder_mode(const std::string& git_dir) {
    struct stat info {};
    if (stat(git_dir.c_str(), &info) != 0 || (info.st_mode & S_IWGRP) == 0)
        return 0700;
    // Drops the file-type bits but keeps setgid, so a folder at 02775 gives 02775.
    return info.st_mode & 07777;
}

AsideStore::AsideStore(std::string folder, mode_t mode, bool hidden)
    : folder_(std::move(folder)), mode_(mode), hidden_(hidden) {}

AsideStore::~AsideStore() {
    if (names_fd_ >= 0)
        close(names_fd_);
}

std::optional<std::string> AsideStore::write_file(const std::string& file,
                                                  const std::string& bytes) {
    const std::string full = folder_ + "/" + file;
    // `O_EXCL` fails on an existing file, so nothing already there is overwritten; the file is
    // made at 0600 and `fchmod` sets the shared mode.
    const int fd = open(full.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return "cannot make " + full + ": " + system_error();
    // Recorded before the write, so `remove` also deletes a file that was only partly written.
    written_.push_back(file);
    fchmod(fd, file_mode(mode_));
    const bool whole = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    // Saved before `close`, which may change `errno`.
    const int number = errno;
    close(fd);
    if (!whole)
        return "cannot write " + full + ": " + platform::os_error_text(number);
    return std::nullopt;
}

std::optional<std::string> AsideStore::make() {
    // Gives the stored error, or nothing once `names` is open, so the folder is made at most once.
    if (broken_ || names_fd_ >= 0)
        return broken_;
    const std::string parent = folder_.substr(0, folder_.rfind('/'));
    // The git folder's set-aside folders share one parent; a hidden one stands alone.
    const int parent_error = hidden_ ? 0 : make_folder(parent, mode_);
    // `EEXIST` is accepted for the parent, which other stores share; the store's own folder must
    // be new.
    if (parent_error != 0 && parent_error != EEXIST) {
        broken_ = "cannot make " + parent + ": " + platform::os_error_text(parent_error);
    } else if (const int error = make_folder(folder_, mode_); error != 0) {
        broken_ = "cannot make " + folder_ + ": " + platform::os_error_text(error);
    } else if (auto unwritten = hidden_ ? write_file(".gitignore", "*\n") : std::nullopt) {
        broken_ = unwritten;
    } else {
        const std::string names = folder_ + "/names";
        names_fd_ = open(names.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (names_fd_ < 0) {
            broken_ = "cannot make " + names + ": " + system_error();
        } else {
            written_.push_back("names");
            fchmod(names_fd_, file_mode(mode_));
        }
    }
    if (broken_)
        remove();  // nothing is kept in it yet
    return broken_;
}

std::optional<std::string> AsideStore::list(const std::string& name, unsigned& number) {
    if (auto unusable = make())
        return unusable;
    // Numbers start at 0 and go up by one for each listed name; a failed write marks the store as
    // broken, so no number follows it.
    number = next_++;
    // For example, number 3 and name "a/b" give "3\ta/b" followed by a NUL.
    const std::string line = std::to_string(number) + "\t" + name + std::string(1, '\0');
    if (write(names_fd_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        broken_ = "cannot write " + folder_ + "/names: " + system_error();
        return broken_;
    }
    return std::nullopt;
}

std::string AsideStore::place_of(unsigned number) const {
    return folder_ + "/" + std::to_string(number);
}

std::optional<std::string> AsideStore::keep_note(const std::string& file,
                                                 const std::string& bytes) {
    if (auto unusable = make())
        return unusable;
    return write_file(file, bytes);
}

void AsideStore::remove() {
    if (names_fd_ >= 0) {
        close(names_fd_);
        names_fd_ = -1;
    }
    // Only files in `written_` are unlinked, so `rmdir` fails and the folder stays while it still
    // holds an entry.
    for (const std::string& file : written_)
        unlink((folder_ + "/" + file).c_str());
    written_.clear();
    rmdir(folder_.c_str());
    if (!hidden_)
        rmdir(folder_.substr(0, folder_.rfind('/')).c_str());  // kept while another holds it
}

}  // namespace ostrel::git
