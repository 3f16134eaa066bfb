#pragma once

#include <cstdint>

#include "framework/updater/outcome.h"

namespace ostrel::framework::updater {

// The executable's name inside an update package.
inline constexpr const char* kPackagedExecutable = "ostrel";

// The most a download may bring, and so the most the installed program may hold: a package
// entry claiming more (a sparse one can claim any size) is refused before anything is written.
inline constexpr std::uint64_t kMaxPackageBytes = std::uint64_t(1) << 30;

// Copies the regular file `ostrel` (at the top of the archive) out of the gzip'ed tar read
// from the start of `package_fd` into `out_fd`.
Failure extract_executable(int package_fd, int out_fd);

}  // namespace ostrel::framework::updater
