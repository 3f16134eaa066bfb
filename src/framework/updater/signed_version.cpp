#include "framework/updater/signed_version.h"

#include "framework/updater/version_order.h"

namespace ostrel::framework::updater {

Failure check_signed_version(std::string_view trusted_comment, const SemanticVersion& offered) {
    while (!trusted_comment.empty()) {
        const std::size_t start = trusted_comment.find_first_not_of(" \t");
        if (start == std::string_view::npos)
            break;
        trusted_comment.remove_prefix(start);
        const std::size_t end = trusted_comment.find_first_of(" \t");
        const std::string_view word = trusted_comment.substr(0, end);
        trusted_comment.remove_prefix(end == std::string_view::npos ? word.size() : end);
        const auto named = SemanticVersion::parse(word);
        if (named && compare_versions(*named, offered) != 0)
            return "the package is signed as version " + named->to_string() +
                   ", but the update server offers " + offered.to_string() +
                   "; nothing was installed";
    }
    return std::nullopt;
}

}  // namespace ostrel::framework::updater
