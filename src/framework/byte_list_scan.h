#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ostrel::framework {

// The lists of JSON text that hold nothing but integers 0-255 (written plainly: no sign,
// fraction, exponent or leading zero), read straight into bytes and blanked out of the
// text: their digits and commas become spaces, so the text stays valid JSON of the same
// length and lines, and a JSON reader meets each as an empty list. Keyed by the list's
// place among all lists in the text (0 for the first `[` outside a string). Short lists are
// left as they are.
std::map<std::size_t, std::vector<std::uint8_t>> blank_byte_lists(std::string& text);

}  // namespace ostrel::framework
