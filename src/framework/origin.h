#pragma once

#include <string>

namespace ostrel::framework {

// The page's own origin: the embedded files are served under this custom scheme.
inline constexpr const char* kScheme = "ostrel";
inline constexpr const char* kOrigin = "ostrel://localhost";

// Whether `uri` belongs to the page's own origin.
inline bool is_own_origin(const std::string& uri) {
    const std::string prefix = std::string(kOrigin) + "/";
    return uri == kOrigin || uri.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace ostrel::framework
