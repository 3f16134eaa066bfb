#include <charconv>

#include "framework/app_context.h"

namespace ostrel::framework {

std::string SemanticVersion::to_string() const {
    std::string out =
        std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
    if (!pre_release.empty())
        out += "-" + pre_release;
    if (!build.empty())
        out += "+" + build;
    return out;
}

namespace {

bool read_number(std::string_view& text, std::uint64_t& out, bool last) {
    std::size_t end = last ? text.find_first_of("-+") : text.find('.');
    std::string_view digits = text.substr(0, end);
    if (digits.empty() || (digits.size() > 1 && digits[0] == '0'))
        return false;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
    if (ec != std::errc() || ptr != digits.data() + digits.size())
        return false;
    text = end == std::string_view::npos ? std::string_view() : text.substr(last ? end : end + 1);
    return true;
}

}  // namespace

std::optional<SemanticVersion> SemanticVersion::parse(std::string_view text) {
    SemanticVersion v;
    if (!read_number(text, v.major, false) || !read_number(text, v.minor, false) ||
        !read_number(text, v.patch, true))
        return std::nullopt;
    std::size_t plus = text.find('+');
    if (!text.empty() && text[0] == '-') {
        v.pre_release =
            std::string(text.substr(1, plus == std::string_view::npos ? plus : plus - 1));
        if (v.pre_release.empty())
            return std::nullopt;
    }
    if (plus != std::string_view::npos) {
        v.build = std::string(text.substr(plus + 1));
        if (v.build.empty())
            return std::nullopt;
    }
    return v;
}

}  // namespace ostrel::framework
