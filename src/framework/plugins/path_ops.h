#pragma once

#include <string>
#include <string_view>
#include <vector>

// POSIX path text helpers with the semantics of Node's `path.posix`, which the page's
// scripts know: nothing here touches the file system.
namespace ostrel::framework::path_ops {

std::string normalize(std::string_view path);
std::string join(const std::vector<std::string>& parts);
// Resolves right to left until a path is absolute, starting from `cwd`; no trailing '/'.
std::string resolve(const std::vector<std::string>& parts, const std::string& cwd);
std::string dirname(std::string_view path);
// The last component; `ext` is cut off its end unless it is the whole component.
std::string basename(std::string_view path, std::string_view ext = {});
// The extension with its dot ("" when there is none; a leading dot starts no extension).
std::string extname(std::string_view path);
bool is_absolute(std::string_view path);

}  // namespace ostrel::framework::path_ops
