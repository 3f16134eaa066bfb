#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ostrel::platform {

// Makes `bytes` the whole content of the file at `path` (created with mode 0600, or emptied
// and rewritten). A link at that name is replaced by the file, never followed. Absent on
// success, else the system's text; a path holding NUL is refused.
std::optional<std::string> write_file_not_following_links(const std::string& path,
                                                          std::string_view bytes);

}  // namespace ostrel::platform
