#include <algorithm>

#include "framework/app_context.h"
#include "input/ascii_digits.h"

namespace ostrel::framework {

std::string SemanticVersion::to_string() const {
    std::string out = major + "." + minor + "." + patch;
    if (!pre_release.empty())
        out += "-" + pre_release;
    if (!build.empty())
        out += "+" + build;
    return out;
}

namespace {

using input::all_ascii_digits;

// A number of any length without leading zeros.
bool is_number(std::string_view text) {
    return all_ascii_digits(text) && (text.size() == 1 || text[0] != '0');
}

bool is_identifier_char(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
}

// Dot-separated, non-empty identifiers of ASCII letters, digits and hyphens; in a
// pre-release a purely numeric one has no leading zeros.
bool valid_identifiers(std::string_view text, bool pre_release) {
    while (true) {
        const std::size_t dot = text.find('.');
        const std::string_view id = text.substr(0, dot);
        if (id.empty() || !std::all_of(id.begin(), id.end(), is_identifier_char))
            return false;
        if (pre_release && all_ascii_digits(id) && !is_number(id))
            return false;
        if (dot == std::string_view::npos)
            return true;
        text.remove_prefix(dot + 1);
    }
}

// Cuts "<sign><identifiers>" off the end of `text` into `out`; false when they are not valid.
bool take_suffix(std::string_view& text, char sign, bool pre_release, std::string& out) {
    const std::size_t at = text.find(sign);
    if (at == std::string_view::npos)
        return true;
    out = std::string(text.substr(at + 1));
    text = text.substr(0, at);
    return valid_identifiers(out, pre_release);
}

}  // namespace

std::optional<SemanticVersion> SemanticVersion::parse(std::string_view text) {
    SemanticVersion v;
    if (!take_suffix(text, '+', false, v.build) || !take_suffix(text, '-', true, v.pre_release))
        return std::nullopt;
    std::string* parts[] = {&v.major, &v.minor, &v.patch};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::size_t dot = i < 2 ? text.find('.') : text.size();
        if (dot == std::string_view::npos || !is_number(text.substr(0, dot)))
            return std::nullopt;
        *parts[i] = std::string(text.substr(0, dot));
        text.remove_prefix(i < 2 ? dot + 1 : dot);
    }
    return v;
}

}  // namespace ostrel::framework
