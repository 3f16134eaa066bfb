/*
 * Resolves paths through realpath and splits them into names at each slash.
 */
#include <climits>
#include <cstdlib>
#include <memory>

#include "platform/paths.h"

namespace ostrel::platform {

std::optional<std::string> canonical_path(const std::string& path) {
    if (path.find('\0') != std::string::npos)
        return std::nullopt;
    // realpath with a null buffer allocates the result, which free releases here.
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr),
                                                         &std::free);
    if (!resolved)
        return std::nullopt;
    return std::string(resolved.get());
}

std::vector<std::string> path_components(std::string_view path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The <= lets the part after the last slash, or an empty path, still be looked at; "a/" gives
    // "a" and then an empty part, which is dropped.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view part = path.substr(start, end - start);
        if (!part.empty() && part != ".")
            parts.emplace_back(part);
        start = end + 1;
    }
    return parts;
}

}  // namespace ostrel::platform
