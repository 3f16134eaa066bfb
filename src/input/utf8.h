#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ostrel::input {

// Reads the UTF-8 sequence at `at`: gives its length and sets `cp`, or, for an invalid one,
// gives the length of its maximal invalid subpart (at least 1) with `valid` false.
std::size_t read_code_point(std::string_view bytes, std::size_t at, char32_t& cp, bool& valid);

void append_utf8(std::string& out, char32_t cp);

// Bytes read as UTF-8; every invalid sequence becomes U+FFFD (maximal-subpart rule).
std::string decode_lossy(std::string_view bytes);

bool is_valid_utf8(std::string_view bytes);

}  // namespace ostrel::input
