/*
 * Takes JSON lists of plain byte values out of text and blanks them in place. blank_byte_lists
 * walks the text, following strings and their escapes so that brackets inside strings are skipped,
 * and hands each `[` to read_byte_list. Lists that read whole and are long enough turn into
 * spaces. Every `[` outside a string takes the next ordinal, blanked or not, so the ordinals
 * follow the order in which a JSON reader opens lists.
 */
#include "framework/byte_list_scan.h"

#include <cstring>
#include <optional>

namespace ostrel::framework {

namespace {

// Below this length a list costs the reader too little to be worth the scan.
constexpr std::size_t kShortestBlanked = 64;

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The bytes of the list whose `[` is at `open`, and the place of its `]`; none when it
// holds anything else.
std::optional<std::size_t> read_byte_list(const std::string& text, std::size_t open,
                                          std::vector<std::uint8_t>& bytes) {
    std::size_t at = open + 1;
    const auto skip_spaces = [&] {
        while (at < text.size() && is_space(text[at]))
            ++at;
    };
    skip_spaces();
    if (at < text.size() && text[at] == ']')
        return at;
    while (at < text.size()) {
        // A sign, a fraction, an exponent or a trailing comma ends the read with none: in "[1,]" a
        // ']' stands where a digit must be.
        if (!is_digit(text[at]))
            return std::nullopt;
        unsigned value = 0;
        const std::size_t start = at;
        // At most four digits are read at a time, which keeps value small. "256" and "1000" exceed
        // 255, "12345" stops at 1234, and "01" is refused for its leading zero.
        while (at < text.size() && is_digit(text[at]) && at - start < 4)
            value = value * 10 + static_cast<unsigned>(text[at++] - '0');
        if (value > 255 || (text[start] == '0' && at - start > 1))
            return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(value));
        skip_spaces();
        if (at >= text.size())
            return std::nullopt;
        if (text[at] == ']')
            return at;
        if (text[at] != ',')
            return std::nullopt;
        ++at;
        skip_spaces();
    }
    return std::nullopt;
}

}  // namespace

std::map<std::size_t, std::vector<std::uint8_t>> blank_byte_lists(std::string& text) {
    std::map<std::size_t, std::vector<std::uint8_t>> lists;
    std::size_t ordinal = 0;
    bool in_string = false;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (in_string) {
            if (c == '\\')
                ++at;
            else if (c == '"')
                in_string = false;
            continue;
        }
        if (c == '"') {
            in_string = true;
            continue;
        }
        if (c != '[')
            continue;
        std::vector<std::uint8_t> bytes;
        const auto close = read_byte_list(text, at, bytes);
        // The length is measured in characters from `[` to `]`, not in bytes: "[1,2]" spans 4 and
        // is left as it is.
        if (close && *close - at >= kShortestBlanked) {
            for (std::size_t i = at + 1; i < *close; ++i)
                if (text[i] != '\n')
                    text[i] = ' ';
            lists.emplace(ordinal, std::move(bytes));
            // Jumping to the `]` is sound because a byte list holds no `[`. A list that is not
            // blanked continues at the next character, so the lists inside it get their own
            // ordinals.
            at = *close;
        }
        ++ordinal;
    }
    return lists;
}

}  // namespace ostrel::framework
