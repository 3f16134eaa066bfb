/*
 * Splits paths into components and compares them. Each comparison goes through path_components, so
 * '/' and '\' separate alike, empty and '.' components vanish, and a leading drive letter is
 * upper-cased. Only same_path consults the filesystem, through canonical forms. '..' is never
 * resolved, so 'a/../b' and 'b' differ.
 */
#include "git/path_compare.h"

#include <cctype>

#include "platform/paths.h"

namespace ostrel::git {
namespace {

bool is_separator(char c) {
    return c == '/' || c == '\\';
}

bool is_drive(std::string_view component) {
    return component.size() == 2 && std::isalpha(static_cast<unsigned char>(component[0])) &&
           component[1] == ':';
}

}  // namespace

std::vector<std::string> path_components(std::string_view path) {
    std::vector<std::string> out;
    if (!path.empty() && is_separator(path.front()))
        out.emplace_back("/");
    std::size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && is_separator(path[i]))
            ++i;
        std::size_t start = i;
        while (i < path.size() && !is_separator(path[i]))
            ++i;
        std::string component(path.substr(start, i - start));
        if (component.empty() || component == ".")
            continue;
        // Only a first component can be a drive: "c:/x" gives {"C:", "x"}, while "/c:" keeps "c:"
        // because "/" precedes it.
        if (out.empty() && is_drive(component)) {
            component[0] =
                static_cast<char>(std::toupper(static_cast<unsigned char>(component[0])));
        }
        out.push_back(std::move(component));
    }
    return out;
}

bool same_path(const std::string& a, const std::string& b) {
    auto ca = platform::canonical_path(a);
    auto cb = platform::canonical_path(b);
    if (ca && cb)
        return path_components(*ca) == path_components(*cb);
    return path_components(a) == path_components(b);
}

bool path_starts_with(std::string_view path, std::string_view folder) {
    const auto p = path_components(path);
    const auto f = path_components(folder);
    // A folder with more components cannot contain the path; "/a" starts with "/" and with "/a"
    // but not with "/ab".
    if (f.size() > p.size())
        return false;
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (p[i] != f[i])
            return false;
    }
    return true;
}

std::string final_component(std::string_view path) {
    const auto components = path_components(path);
    if (components.empty())
        return {};
    const std::string& last = components.back();
    // A bare "C:" has no name of its own, and neither does a root.
    if (last == "/" || last == ".." || (components.size() == 1 && is_drive(last)))
        return {};
    return last;
}

}  // namespace ostrel::git
