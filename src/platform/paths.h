#pragma once

#include <optional>
#include <string>

namespace ostrel::platform {

// The absolute path with every link and ".." resolved, or absent when it cannot be had
// (for example because the path does not exist).
std::optional<std::string> canonical_path(const std::string& path);

}  // namespace ostrel::platform
