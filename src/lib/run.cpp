#include "lib/run.h"

#include <cstdio>
#include <cstdlib>

#include "app_identity.h"

namespace ostrel::lib {

void run() {
    // The window and the event loop arrive with the application shell.
    std::fprintf(stderr, "%s %s: the application window is not built yet\n", identity::kProductName,
                 identity::kVersion);
    std::exit(1);
}

}  // namespace ostrel::lib
