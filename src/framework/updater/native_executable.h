#pragma once

#include "framework/updater/outcome.h"

namespace ostrel::framework::updater {

// Whether the file open at `fd` is a program this machine can start: an ELF file of this
// machine's class, byte order and architecture, an executable or position-independent one,
// whose program headers and loadable segments lie inside the file. The reason when not.
// Checked before the running program is replaced, so that a release mistake (a text file, a
// build for another machine, a truncated or sparse file) never leaves the user without one.
Failure check_native_executable(int fd);

}  // namespace ostrel::framework::updater
