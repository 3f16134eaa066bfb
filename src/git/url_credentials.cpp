/*
 * Masks passwords from the repository's remote URL settings wherever a text repeats them. git
 * lists the settings, passwords_in pulls each "user:password@" out of a listed line, and each is
 * replaced by "***", once as written and once percent-decoded, keeping the user name.
 */
#include "git/url_credentials.h"

#include <vector>

#include "git/runner.h"
#include "git/text.h"

namespace ostrel::git {
namespace {

// The user and password of a URL's "user:password@"; empty password when there is none.
struct UserInfo {
    std::string user, password;
};

// Every "scheme://user:password@" in `line` (a configuration key with its value).
std::vector<UserInfo> passwords_in(const std::string& line) {
    std::vector<UserInfo> found;
    for (auto scheme_end = line.find("://"); scheme_end != std::string::npos;
         scheme_end = line.find("://", scheme_end + 3)) {
        const auto start = scheme_end + 3;
        const auto authority_end = line.find_first_of("/ \t", start);
        const auto at =
            line.rfind('@', authority_end == std::string::npos ? line.size() : authority_end - 1);
        if (at == std::string::npos || at < start)
            continue;
        const std::string user_info = line.substr(start, at - start);
        const auto colon = user_info.find(':');
        // The first ':' splits, so the password may hold more colons; a user with no password or
        // an empty one yields nothing.
        if (colon != std::string::npos && colon + 1 < user_info.size())
            found.push_back({user_info.substr(0, colon), user_info.substr(colon + 1)});
    }
    return found;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string percent_decoded(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A '%' not followed by two hex digits is copied as it is: "p%40ss" becomes "p@ss", while
        // "50%" stays.
        if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
            hex_value(text[i + 2]) >= 0) {
            out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

std::string without_url_credentials(const std::string& target_path, std::string text) {
    // Every masked form ends with '@', so text without one needs no git run.
    if (text.find('@') == std::string::npos)
        return text;
    const auto listed =
        run_git(target_path,
                {"config", "--get-regexp", R"(^remote\..*\.(url|pushurl)$|^url\..*\.insteadof$)"});
    // When git cannot list the settings, the text comes back unchanged.
    if (!listed)
        return text;
    for (const auto& line : split_lines(*listed)) {
        for (const auto& [user, password] : passwords_in(line)) {
            text = replace_all(std::move(text), user + ":" + password + "@", user + ":***@");
            const std::string decoded_user = percent_decoded(user);
            text =
                replace_all(std::move(text), decoded_user + ":" + percent_decoded(password) + "@",
                            decoded_user + ":***@");
        }
    }
    return text;
}

}  // namespace ostrel::git
