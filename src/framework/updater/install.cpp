/*
 * Installs an update by writing the new executable beside the old one and renaming it over it, and
 * opens the private file the download is stored in. open_package_file prefers an O_TMPFILE file,
 * which never has a name, and falls back to a named temporary that is unlinked at once.
 * install_package checks the old file with lstat, fills a temporary through write_new_executable
 * and renames it into place. The writability test and the rename go through InstallSystem so that
 * tests can make them fail, and OwnedFd closes each descriptor on every return path.
 */
#include "framework/updater/install.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "framework/updater/native_executable.h"
#include "framework/updater/package.h"

namespace ostrel::framework::updater {

namespace {

std::string folder_of(const std::string& executable) {
    return std::filesystem::path(executable).parent_path().string();
}

std::string folder_error(const std::string& folder, int error) {
    return "cannot write to the folder " + folder + ": " + std::strerror(error);
}

// A read-only mount is grouped with the permission errors, so it too is reported as a folder that
// cannot be written.
bool is_permission_error(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

// Flushes the folder entry itself, so a rename done just before survives a crash; returns 0 or the
// errno.
int fsync_folder(const std::string& folder) {
    OwnedFd dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0)
        return errno;
    return fsync(dir.get()) == 0 ? 0 : errno;
}

// A new, empty file of our own beside the executable, with its name.
Outcome<std::pair<OwnedFd, std::string>> make_temp_beside(const std::string& folder) {
    std::string name = folder + "/.ostrel-update-XXXXXX";
    // mkostemp fills in the X's in place, so it needs a writable, NUL-terminated copy; the
    // filled-in text is the returned name.
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    OwnedFd fd(mkostemp(buffer.data(), O_CLOEXEC));
    if (fd.get() < 0) {
        const int error = errno;
        return Outcome<std::pair<OwnedFd, std::string>>::failure(
            is_permission_error(error)
                ? folder_error(folder, error)
                : "cannot create a file in " + folder + ": " + std::strerror(error));
    }
    return std::pair<OwnedFd, std::string>(std::move(fd), std::string(buffer.data()));
}

std::string kind_of(mode_t mode) {
    if (S_ISLNK(mode))
        return "a symbolic link";
    if (S_ISDIR(mode))
        return "a folder";
    return "a special file";
}

// The size and native-program checks run on the written file before its mode is set, and fsync
// comes last so the data is on disk before install_package renames it.
Failure write_new_executable(int package_fd, int out_fd, mode_t mode) {
    if (auto error = extract_executable(package_fd, out_fd))
        return error;
    struct stat written;
    if (fstat(out_fd, &written) != 0 || written.st_size == 0)
        return std::string("the update package's ") + kPackagedExecutable + " is empty";
    if (auto error = check_native_executable(out_fd))
        return error;
    if (fchmod(out_fd, mode) != 0)
        return std::string("cannot set the new program's mode: ") + std::strerror(errno);
    if (fsync(out_fd) != 0)
        return std::string("cannot write the new program to disk: ") + std::strerror(errno);
    return std::nullopt;
}

}  // namespace

OwnedFd::~OwnedFd() {
    if (fd_ >= 0)
        close(fd_);
}

OwnedFd& OwnedFd::operator=(OwnedFd&& other) noexcept {
    // Without the self check, self-assignment would close the descriptor it then keeps.
    if (this != &other) {
        if (fd_ >= 0)
            close(fd_);
        fd_ = other.release();
    }
    return *this;
}

InstallSystem InstallSystem::real() {
    return {
        [](const std::string& folder) { return access(folder.c_str(), W_OK) == 0 ? 0 : errno; },
        [](const char* from, const char* to) { return ::rename(from, to); },
    };
}

Outcome<OwnedFd> open_package_file(const std::string& executable, const InstallSystem& system) {
    const std::string folder = folder_of(executable);
    if (int error = system.writable(folder))
        return Outcome<OwnedFd>::failure(folder_error(folder, error));
    // O_TMPFILE takes the folder, not a file name, and creates a file with no name in it.
    OwnedFd fd(open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (fd.get() >= 0)
        return fd;
    // A permission error would fail the fallback too, so it is reported now; other errors try the
    // named file.
    if (is_permission_error(errno))
        return Outcome<OwnedFd>::failure(folder_error(folder, errno));
    // A file system without nameless files: a named one, unlinked at once.
    auto named = make_temp_beside(folder);
    if (!named)
        return Outcome<OwnedFd>::failure(named.error());
    // Once unlinked, the file lives only as long as the descriptor and cannot be opened by name.
    unlink(named->second.c_str());
    return std::move(named->first);
}

Failure install_package(int package_fd, const std::string& executable,
                        const InstallSystem& system) {
    const std::string folder = folder_of(executable);
    if (int error = system.writable(folder))
        return folder_error(folder, error);
    // Not followed: what has taken the program's place since it started (a symbolic link,
    // say) is neither replaced nor the source of the new program's mode.
    struct stat old_file;
    if (lstat(executable.c_str(), &old_file) != 0)
        return "cannot find the installed program " + executable + ": " + std::strerror(errno);
    if (!S_ISREG(old_file.st_mode))
        return "cannot replace the installed program " + executable + ": it is now " +
               kind_of(old_file.st_mode) + ", not a regular file; nothing was changed";
    auto temp = make_temp_beside(folder);
    if (!temp)
        return temp.error();
    auto& [fd, path] = *temp;
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
    // file-type bits.
    Failure failure = write_new_executable(package_fd, fd.get(), old_file.st_mode & 07777);
    // A rename within one folder replaces the old file in one step: the path names either the old
    // program or the complete new one.
    if (!failure && system.rename(path.c_str(), executable.c_str()) != 0) {
        const int error = errno;
        failure = is_permission_error(error)
                      ? folder_error(folder, error)
                      : "cannot put the new program in place: " + std::string(std::strerror(error));
    }
    if (failure) {
        // The old executable has not been touched yet, so removing the temporary restores the
        // prior state.
        unlink(path.c_str());
        return failure;
    }
    fsync_folder(folder);  // the rename is done; a failed flush of the folder changes nothing
    return std::nullopt;
}

}  // namespace ostrel::framework::updater
