/*
 * Writes the text and a newline to standard error, flushes it, then aborts the process.
 */
#include "framework/fatal.h"

#include <cstdio>
#include <cstdlib>

namespace ostrel::framework {

void fatal(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    std::abort();
}

}  // namespace ostrel::framework
