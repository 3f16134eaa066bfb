/*
 * Orders semantic versions: major, minor and patch as digit strings of any length, then
 * pre-release identifiers split at dots, numeric before alphanumeric.
 */
#include "framework/updater/version_order.h"

#include <string_view>
#include <vector>

#include "input/ascii_digits.h"

namespace ostrel::framework::updater {

namespace {

// Splits at every dot; empty text gives one empty identifier, and "a..b" gives "a", "", "b".
std::vector<std::string_view> identifiers(std::string_view text) {
    std::vector<std::string_view> out;
    while (true) {
        const std::size_t dot = text.find('.');
        out.push_back(text.substr(0, dot));
        if (dot == std::string_view::npos)
            return out;
        text.remove_prefix(dot + 1);
    }
}

template <class T>
int sign(T a, T b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Numbers of any length: the longer one (no leading zeros) is the larger.
int compare_numbers(std::string_view a, std::string_view b) {
    // Assumes no leading zeros: "10" against "9" is decided by length, 2 over 1, without parsing.
    if (a.size() != b.size())
        return sign(a.size(), b.size());
    // sign folds compare's result to -1, 0 or 1.
    return sign(a.compare(b), 0);
}

int compare_identifiers(std::string_view a, std::string_view b) {
    const bool a_num = input::all_ascii_digits(a), b_num = input::all_ascii_digits(b);
    if (a_num && b_num)
        return compare_numbers(a, b);
    if (a_num != b_num)
        return a_num ? -1 : 1;  // numeric identifiers rank below alphanumeric ones
    return sign(a.compare(b), 0);
}

int compare_pre_release(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty())
        return a.empty() == b.empty() ? 0 : (a.empty() ? 1 : -1);  // a release ranks above
    const auto xs = identifiers(a), ys = identifiers(b);
    for (std::size_t i = 0; i < xs.size() && i < ys.size(); ++i)
        if (int c = compare_identifiers(xs[i], ys[i]))
            return c;
    // With a shared prefix the longer list ranks higher: alpha comes before alpha.1.
    return sign(xs.size(), ys.size());
}

}  // namespace

int compare_versions(const SemanticVersion& a, const SemanticVersion& b) {
    if (int c = compare_numbers(a.major, b.major))
        return c;
    if (int c = compare_numbers(a.minor, b.minor))
        return c;
    if (int c = compare_numbers(a.patch, b.patch))
        return c;
    return compare_pre_release(a.pre_release, b.pre_release);
}

}  // namespace ostrel::framework::updater
