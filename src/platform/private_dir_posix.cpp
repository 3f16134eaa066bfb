/*
 * Chooses a per-user private folder from XDG_RUNTIME_DIR, TMPDIR or /tmp, taking a variable only
 * when it names an existing absolute folder, and checks a folder with lstat after trying to create
 * it.
 */
#include "platform/private_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/spawn.h"

namespace ostrel::platform {

namespace {

bool is_existing_absolute_dir(const char* path) {
    struct stat info {};
    // stat follows links, so an environment variable naming a link to a folder is accepted.
    return path != nullptr && path[0] == '/' && stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

std::string temp_dir() {
    const char* tmpdir = std::getenv("TMPDIR");
    return is_existing_absolute_dir(tmpdir) ? tmpdir : "/tmp";
}

}  // namespace

std::string user_private_dir(const std::string& in_runtime, const std::string& in_tmp) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (is_existing_absolute_dir(runtime)) {
        return in_runtime.empty() ? std::string(runtime) : std::string(runtime) + "/" + in_runtime;
    }
    return temp_dir() + "/" + in_tmp + "-" + std::to_string(geteuid());
}

std::optional<std::string> ensure_private_dir(const std::string& path, uid_t owner) {
    // EEXIST is not a failure: whatever already stands at the name is judged by the checks below,
    // which use lstat so that a link is refused.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        return "cannot create " + path + ": " + os_error_text(errno);
    }
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) {
        return "cannot look at " + path + ": " + os_error_text(errno);
    }
    if (!S_ISDIR(info.st_mode)) {
        return path + " is not a folder";
    }
    if (info.st_uid != owner) {
        return path + " belongs to another user";
    }
    if ((info.st_mode & 077) != 0) {
        return path + " is open to other users";
    }
    return std::nullopt;
}

}  // namespace ostrel::platform
