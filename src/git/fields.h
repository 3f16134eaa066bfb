#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::git {

// Splits at every `separator`, keeping empty fields (a trailing one too): k separators give
// k + 1 fields.
std::vector<std::string> split_fields(std::string_view text, char separator);

// Splits at runs of Unicode white space; no empty entries.
std::vector<std::string> split_at_white_space(std::string_view text);

// A count as git writes it in tracking texts: a non-empty run of decimal digits, optionally
// after one '+', that fits in 32 bits; absent otherwise.
std::optional<std::uint32_t> read_count(std::string_view text);

}  // namespace ostrel::git
