#pragma once

#include <string>

#include "git/result.h"

namespace ostrel::git {

// A run whose output nobody reads: success as Unit, or its error unchanged.
inline Result<Unit> as_unit(const Result<std::string>& run) {
    if (!run)
        return run.error();
    return Unit{};
}

}  // namespace ostrel::git
