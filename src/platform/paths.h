#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::platform {

// The absolute path with every link and ".." resolved, or absent when it cannot be had
// (for example because the path does not exist).
std::optional<std::string> canonical_path(const std::string& path);

// The names of a path split at '/', with empty ones and "." dropped ("a//./b/" gives a, b).
std::vector<std::string> path_components(std::string_view path);

}  // namespace ostrel::platform
