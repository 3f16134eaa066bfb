/*
 * Reads text as UTF-8 code points, with invalid sequences as U+FFFD, and builds the white-space
 * test, the printable test and trimming on that reading; line splitting and replacement work on
 * plain bytes. Trimming cuts at byte offsets, so its result is a byte slice of the input and
 * invalid bytes in the kept part stay as they were.
 */
#include "git/text.h"

#include <cstdint>

#include "input/utf8.h"

namespace ostrel::git {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Calls fn with each code point (U+FFFD where invalid), its byte offset, its byte length and
// whether it was valid, then moves on by that length.
template <class Fn>
void for_each_code_point(std::string_view s, Fn&& fn) {
    std::size_t i = 0;
    while (i < s.size()) {
        char32_t cp = 0;
        bool valid = false;
        const std::size_t len = input::read_code_point(s, i, cp, valid);
        fn(valid ? cp : kReplacement, i, len, valid);
        i += len;
    }
}

}  // namespace

std::vector<char32_t> decode_code_points(std::string_view text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    for_each_code_point(text,
                        [&](char32_t cp, std::size_t, std::size_t, bool) { out.push_back(cp); });
    return out;
}

bool is_unicode_white_space(char32_t cp) {
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
           cp == 0x205F || cp == 0x3000;
}

bool is_printable(char32_t cp) {
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F))
        return false;  // control characters
    if (cp != 0x20 && is_unicode_white_space(cp))
        return false;  // separators other than space
    if (cp == 0xAD || (cp >= 0x600 && cp <= 0x605) || cp == 0x61C || cp == 0x6DD || cp == 0x70F ||
        cp == 0x180E || (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x202A && cp <= 0x202E) ||
        (cp >= 0x2060 && cp <= 0x206F) || cp == 0xFEFF || (cp >= 0xFFF9 && cp <= 0xFFFB)) {
        return false;  // format characters
    }
    if ((cp >= 0xD800 && cp <= 0xDFFF) || (cp >= 0xE000 && cp <= 0xF8FF) || cp >= 0xF0000) {
        return false;  // surrogates and private use
    }
    // The last two code points of each plane are noncharacters: 0x1FFFF & 0xFFFE gives 0xFFFE, so
    // U+1FFFF is refused just as U+FFFE and U+FFFF are.
    return (cp & 0xFFFE) != 0xFFFE;  // noncharacters
}

std::string trim_end(std::string_view text) {
    std::size_t end = 0;
    // end moves past each non-white code point, so it stops after the last one: for "ab \n" it is
    // 2 and "ab" comes back, while all-white or empty text leaves 0 and gives an empty string.
    for_each_code_point(text, [&](char32_t cp, std::size_t at, std::size_t len, bool) {
        if (!is_unicode_white_space(cp))
            end = at + len;
    });
    return std::string(text.substr(0, end));
}

std::string trim_start(std::string_view text) {
    std::size_t start = text.size();
    bool found = false;
    for_each_code_point(text, [&](char32_t cp, std::size_t at, std::size_t, bool) {
        if (!found && !is_unicode_white_space(cp)) {
            start = at;
            found = true;
        }
    });
    return std::string(text.substr(start));
}

std::string trim(std::string_view text) {
    return trim_end(trim_start(text));
}

std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t nl = text.find('\n', start);
        std::size_t end = nl == std::string_view::npos ? text.size() : nl;
        std::size_t stop = end;
        // Only a '\r' right before a found '\n' is dropped, and stop > start keeps an empty line
        // from reaching back before its start: "a\r\nb\r" gives "a" and "b\r".
        if (nl != std::string_view::npos && stop > start && text[stop - 1] == '\r')
            --stop;
        lines.emplace_back(text.substr(start, stop - start));
        if (nl == std::string_view::npos)
            break;
        start = nl + 1;
    }
    return lines;
}

std::string replace_all(std::string text, std::string_view from, const std::string& to) {
    // The search resumes after the inserted text, so "aaa" with "a" replaced by "aa" gives
    // "aaaaaa".
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace ostrel::git
