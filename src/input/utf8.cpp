/*
 * Decodes UTF-8 one sequence at a time against the Unicode table of well-formed byte ranges. A
 * lossy decoder and a strict check are built on that one step. read_code_point is the step both
 * loops share: each loop advances by the length it returns, which is at least 1, so each loop
 * ends. A caller must pass a position inside the text.
 */
#include "input/utf8.h"

namespace ostrel::input {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

std::size_t read_code_point(std::string_view s, std::size_t i, char32_t& cp, bool& valid) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    valid = false;
    if (b0 < 0x80) {
        cp = b0;
        valid = true;
        return 1;
    }
    std::size_t need;
    // Only the second byte has narrowed bounds. E0 needs A0 or more, which refuses overlong forms.
    // ED stops at 9F, which refuses surrogates. F0 needs 90 or more, and F4 stops at 8F, which
    // keeps the value at or under U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        cp = b0 & 0x0F;
        if (b0 == 0xE0)
            lo = 0xA0;
        if (b0 == 0xED)
            hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        cp = b0 & 0x07;
        if (b0 == 0xF0)
            lo = 0x90;
        if (b0 == 0xF4)
            hi = 0x8F;
    } else {
        // A lone continuation byte, or one of C0, C1 or F5 to FF, is one invalid byte on its own.
        return 1;
    }
    std::size_t k = 1;
    for (; k <= need; ++k) {
        // A sequence that is cut short ends at the bytes read so far. For example, "E2 82" at the
        // end gives 2, which becomes one replacement character.
        if (i + k >= s.size())
            return k;
        const unsigned char b = byte(i + k);
        const unsigned char min = k == 1 ? lo : 0x80;
        const unsigned char max = k == 1 ? hi : 0xBF;
        // A bad byte ends the invalid part before itself. For example, "E0 80" gives 1, so the 80
        // is then read again as its own invalid byte.
        if (b < min || b > max)
            return k;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Here k has passed the last continuation byte, so it equals the full length of the sequence.
    valid = true;
    return k;
}

void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // For example, U+FFFD becomes EF BF BD.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string decode_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t at = 0;
    while (at < bytes.size()) {
        char32_t cp = 0;
        bool valid = false;
        const std::size_t length = read_code_point(bytes, at, cp, valid);
        // Valid sequences are copied as their original bytes rather than being encoded again.
        if (valid)
            out.append(bytes.substr(at, length));
        else
            append_utf8(out, kReplacement);
        at += length;
    }
    return out;
}

bool is_valid_utf8(std::string_view bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        char32_t cp = 0;
        bool valid = false;
        at += read_code_point(bytes, at, cp, valid);
        if (!valid)
            return false;
    }
    return true;
}

}  // namespace ostrel::input
