#include "framework/updater/signed_version.h"

#include <optional>
#include <string>
#include <vector>

#include "framework/updater/release_description.h"
#include "framework/updater/version_order.h"

namespace ostrel::framework::updater {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_identifier_char(char c) {
    return is_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
}

// Reads a run of `accepted` characters at `at`, moving `at` past it.
template <class Accepted>
std::string_view take_run(std::string_view text, std::size_t& at, Accepted accepted) {
    const std::size_t start = at;
    while (at < text.size() && accepted(text[at]))
        ++at;
    return text.substr(start, at - start);
}

// Runs of `accepted` characters, each after `lead` (the first) or a dot, read at `at`: the
// "rc.1" of "-rc.1,". A lead or dot not followed by such a run is left unread.
template <class Accepted>
std::vector<std::string_view> take_dotted(std::string_view text, std::size_t& at, char lead,
                                          Accepted accepted) {
    std::vector<std::string_view> runs;
    while (at + 1 < text.size() && text[at] == (runs.empty() ? lead : '.') &&
           accepted(text[at + 1])) {
        ++at;
        runs.push_back(take_run(text, at, accepted));
    }
    return runs;
}

std::string without_leading_zeros(std::string_view number) {
    const std::size_t first = number.find_first_not_of('0');
    return std::string(first == std::string_view::npos ? "0" : number.substr(first));
}

struct Mention {
    std::string_view text;                   // as written, from its first digit
    std::optional<SemanticVersion> version;  // absent when it has more than three numbers
};

// The version named at `at`, a digit: "<n>.<n>.<n>", then maybe more ".<n>", a
// "-<pre-release>" and a "+<build>". Absent when fewer than three numbers stand there.
std::optional<Mention> mention_at(std::string_view text, std::size_t& at) {
    const std::size_t start = at;
    std::vector<std::string_view> numbers{take_run(text, at, is_digit)};
    for (std::string_view more : take_dotted(text, at, '.', is_digit))
        numbers.push_back(more);
    if (numbers.size() < 3)
        return std::nullopt;
    const std::size_t core_end = at;
    take_dotted(text, at, '-', is_identifier_char);
    const std::size_t pre_release_end = at;
    take_dotted(text, at, '+', is_identifier_char);
    Mention mention{text.substr(start, at - start), std::nullopt};
    if (numbers.size() == 3) {
        SemanticVersion version;
        version.major = without_leading_zeros(numbers[0]);
        version.minor = without_leading_zeros(numbers[1]);
        version.patch = without_leading_zeros(numbers[2]);
        if (pre_release_end > core_end)
            version.pre_release = text.substr(core_end + 1, pre_release_end - core_end - 1);
        mention.version = version;
    }
    return mention;
}

// Whether the digit at `at` continues a number begun before it: "10.8.0" is not read as 0.8.0
// nor as 8.0.x. A dot after no digit begins nothing, so ".0.6.0" names 0.6.0.
bool inside_a_number(std::string_view text, std::size_t at) {
    if (at == 0)
        return false;
    if (is_digit(text[at - 1]))
        return true;
    return text[at - 1] == '.' && at >= 2 && is_digit(text[at - 2]);
}

// The platform tag of a package's file name is no pre-release: "ostrel-0.8.0-linux-x86_64"
// names 0.8.0.
std::string without_platform_tags(std::string_view comment) {
    const std::string tag = std::string("-") + kPlatformKey;
    std::string out(comment);
    for (std::size_t at = out.find(tag); at != std::string::npos; at = out.find(tag, at))
        out.replace(at, tag.size(), " ");
    return out;
}

}  // namespace

Failure check_signed_version(std::string_view trusted_comment, const SemanticVersion& offered) {
    const std::string comment = without_platform_tags(trusted_comment);
    const std::string_view text = comment;
    bool named_a_version = false;
    for (std::size_t at = 0; at < text.size();) {
        if (!is_digit(text[at]) || inside_a_number(text, at)) {
            ++at;
            continue;
        }
        const auto mention = mention_at(text, at);
        if (mention && (!mention->version || compare_versions(*mention->version, offered) != 0))
            return "the package is signed as version " + std::string(mention->text) +
                   ", but the update server offers " + offered.to_string() +
                   "; nothing was installed";
        named_a_version = named_a_version || mention.has_value();
    }
    if (!named_a_version)
        return "the package's signed comment names no version, so it could be any release; sign "
               "the package with its version in the trusted comment, as scripts/release-update "
               "does (minisign -S -t \"ostrel " +
               offered.to_string() + "\" -m <package>); nothing was installed";
    return std::nullopt;
}

}  // namespace ostrel::framework::updater
