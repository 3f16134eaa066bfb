/*
 * Mounts a tmpfs through the shell's mount command for a TmpfsMount's lifetime. The destructor
 * unmounts only what this object mounted.
 */
#include "support/tmpfs_mount.h"

#include <cstdlib>

namespace ostrel::testing {

TmpfsMount::TmpfsMount(std::filesystem::path point, const std::string& size)
    : point_(std::move(point)) {
    std::filesystem::create_directories(point_);
    const std::string command =
        "mount -t tmpfs -o size=" + size + " tmpfs '" + point_.string() + "' 2>/dev/null";
    // Any non-zero status, for example without root, leaves mounted_ false.
    mounted_ = std::system(command.c_str()) == 0;
}

TmpfsMount::~TmpfsMount() {
    if (mounted_)
        unmount(point_);
}

void unmount(const std::filesystem::path& point) {
    const std::string quoted = "'" + point.string() + "'";
    // Falls back to a lazy unmount when the plain one fails.
    std::system(("umount " + quoted + " 2>/dev/null || umount -l " + quoted).c_str());
}

}  // namespace ostrel::testing
