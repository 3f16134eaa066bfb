#include <climits>
#include <cstdlib>
#include <memory>

#include "platform/paths.h"

namespace ostrel::platform {

std::optional<std::string> canonical_path(const std::string& path) {
    if (path.find('\0') != std::string::npos)
        return std::nullopt;
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr),
                                                         &std::free);
    if (!resolved)
        return std::nullopt;
    return std::string(resolved.get());
}

}  // namespace ostrel::platform
