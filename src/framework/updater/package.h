#pragma once

#include "framework/updater/outcome.h"

namespace ostrel::framework::updater {

// The executable's name inside an update package.
inline constexpr const char* kPackagedExecutable = "ostrel";

// Copies the regular file `ostrel` (at the top of the archive) out of the gzip'ed tar read
// from the start of `package_fd` into `out_fd`.
Failure extract_executable(int package_fd, int out_fd);

}  // namespace ostrel::framework::updater
