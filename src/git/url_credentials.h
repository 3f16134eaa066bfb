#pragma once

#include <string>

namespace ostrel::git {

// `text` with every password written into a remote URL of the repository at `target_path`
// (remote.<name>.url and .pushurl, and the bases of url.<base>.insteadOf) replaced by "***",
// wherever the text shows it as "user:password@", as written or percent-decoded.
std::string without_url_credentials(const std::string& target_path, std::string text);

}  // namespace ostrel::git
