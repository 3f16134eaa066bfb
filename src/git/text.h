#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "input/utf8.h"

namespace ostrel::git {

// The lossy reading of outside text is shared with the rest of the program.
using input::append_utf8;
using input::decode_lossy;

// Code points of a text; invalid sequences read as U+FFFD.
std::vector<char32_t> decode_code_points(std::string_view text);

// Characters with the Unicode White_Space property.
bool is_unicode_white_space(char32_t cp);

// Whether the debug text form shows the character as it is rather than escaped.
bool is_printable(char32_t cp);

// Trimming by the Unicode White_Space set.
std::string trim(std::string_view text);
std::string trim_start(std::string_view text);
std::string trim_end(std::string_view text);

// Lines split at '\n', a '\r' before it belonging to the separator; a final empty line is dropped.
std::vector<std::string> split_lines(std::string_view text);

// `text` with every occurrence of `from` replaced by `to`, left to right; a `to` that holds
// `from` is not replaced again.
std::string replace_all(std::string text, std::string_view from, const std::string& to);

}  // namespace ostrel::git
