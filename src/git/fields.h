#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ostrel::git {

// Splits at every `separator`, keeping empty fields (a trailing one too): k separators give
// k + 1 fields.
std::vector<std::string> split_fields(std::string_view text, char separator);

// Splits at runs of Unicode white space; no empty entries.
std::vector<std::string> split_at_white_space(std::string_view text);

}  // namespace ostrel::git
