/*
 * Places the diff side-file folder by the shared private-folder rule and checks or creates it as
 * owned by the effective uid.
 */
#include "platform/diff_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/private_dir.h"

namespace fs = std::filesystem;

namespace ostrel::platform {
namespace {

bool owned_folder(const struct stat& info) {
    return S_ISDIR(info.st_mode) && info.st_uid == geteuid();
}

}  // namespace

std::string diff_dir() {
    return user_private_dir("ostrel_diff", "ostrel_diff");
}

std::optional<std::string> ensure_diff_dir() {
    return ensure_private_dir(diff_dir(), geteuid());
}

void remove_diff_dir() {
    const std::string folder = diff_dir();
    struct stat info {};
    // lstat, not stat: a link at the name fails S_ISDIR here, so remove_all never follows it
    // elsewhere.
    if (lstat(folder.c_str(), &info) != 0 || !owned_folder(info))
        return;
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

}  // namespace ostrel::platform
