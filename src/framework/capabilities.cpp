/*
 * Decides which commands a window may call. Plugin command keys of the form "plugin:<name>|<rest>"
 * are split into their two parts, and the tables of allowed commands and plugin scopes are
 * searched entry by entry, with window labels matched against shell-style patterns through
 * fnmatch.
 */
#include "framework/capabilities.h"

#include <fnmatch.h>

namespace ostrel::framework {

// "plugin:fs|read" gives "fs" and "read", and "plugin:fs" gives "fs" and an empty second part; a
// key without the prefix gives nothing. Only the first '|' splits, so "plugin:a|b|c" gives "a" and
// "b|c".
std::optional<PluginCommandKey> parse_plugin_key(std::string_view key) {
    constexpr std::string_view kPrefix = "plugin:";
    if (key.substr(0, kPrefix.size()) != kPrefix)
        return std::nullopt;
    std::string_view rest = key.substr(kPrefix.size());
    std::size_t bar = rest.find('|');
    if (bar == std::string_view::npos)
        return PluginCommandKey{std::string(rest), ""};
    return PluginCommandKey{std::string(rest.substr(0, bar)), std::string(rest.substr(bar + 1))};
}

bool pattern_matches(std::string_view pattern, std::string_view text) {
    // fnmatch stops at NUL; a text holding one can match nothing that was granted.
    if (text.find('\0') != std::string_view::npos)
        return false;
    // With no flags, '*' and '?' also match '/', and a leading '.' is not treated specially.
    return fnmatch(std::string(pattern).c_str(), std::string(text).c_str(), 0) == 0;
}

bool admits(std::span<const AllowedCommand> table, std::string_view key, std::string_view label) {
    for (const AllowedCommand& entry : table)
        if (entry.key == key && pattern_matches(entry.window_pattern, label))
            return true;
    return false;
}

// Patterns come back in table order with duplicates kept; the result is empty when the plugin has
// none.
std::vector<std::string> scope_of(std::span<const PluginScope> scopes, std::string_view plugin) {
    std::vector<std::string> out;
    for (const PluginScope& scope : scopes)
        if (scope.plugin == plugin)
            out.emplace_back(scope.pattern);
    return out;
}

}  // namespace ostrel::framework
