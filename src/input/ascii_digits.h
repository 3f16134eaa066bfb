#pragma once

#include <algorithm>
#include <string_view>

namespace ostrel::input {

// Whether `text` is one or more of the ASCII digits 0-9 and nothing else (no sign, no space,
// no other script's digits), as version numbers and header lengths are written.
inline bool all_ascii_digits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace ostrel::input
