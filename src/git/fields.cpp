/*
 * Text-splitting and number-reading helpers for parsing git output.
 */
#include "git/fields.h"

#include <limits>

#include "git/text.h"

namespace ostrel::git {

// E.g. "a\0\0b\0" split at NUL gives "a", "", "b" and a trailing "".
std::vector<std::string> split_fields(std::string_view text, char separator) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            fields.emplace_back(text.substr(start));
            return fields;
        }
        fields.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
}

std::vector<std::string> split_at_white_space(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    // Works on decoded code points, so a white space character of several bytes ends a word just
    // as an ASCII space does; other code points are encoded back into the word.
    for (char32_t cp : decode_code_points(text)) {
        if (!is_unicode_white_space(cp)) {
            append_utf8(word, cp);
        } else if (!word.empty()) {
            words.push_back(std::move(word));
            word.clear();
        }
    }
    if (!word.empty())
        words.push_back(std::move(word));
    return words;
}

std::optional<std::uint32_t> read_count(std::string_view text) {
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    // Sums in 64 bits and checks after each digit, so "4294967296" (2^32) is refused before
    // anything can wrap. Leading zeros are accepted.
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > std::numeric_limits<std::uint32_t>::max())
            return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace ostrel::git
