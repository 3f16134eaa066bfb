#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace ostrel::git {

// `git log` or `git show` followed by `args`, with the options that keep its commit text the
// format's alone whatever the user's settings: no signature check written ahead of it
// (log.showSignature) and the text in UTF-8, as it is read (i18n.logOutputEncoding).
inline std::vector<std::string> commit_text_command(std::string command,
                                                    std::initializer_list<std::string> args) {
    std::vector<std::string> full{std::move(command), "--no-show-signature", "--encoding=UTF-8"};
    full.insert(full.end(), args);
    return full;
}

}  // namespace ostrel::git
