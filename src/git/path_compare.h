#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ostrel::git {

// A path's components as compared: '/' and '\' both separate, empty and "." components do
// not count, a leading drive letter is upper-cased. A leading root counts as a component.
std::vector<std::string> path_components(std::string_view path);

// Whether two paths name the same folder: canonical forms when both can be had, else the
// texts as written, compared component by component.
bool same_path(const std::string& a, const std::string& b);

// Whether `path` lies at or below `folder`, on the texts as written.
bool path_starts_with(std::string_view path, std::string_view folder);

// The final component, ignoring trailing separators; empty for a root or a path ending in "..".
std::string final_component(std::string_view path);

}  // namespace ostrel::git
