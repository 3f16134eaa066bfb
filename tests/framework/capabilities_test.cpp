/*
 * Tests the capability tables: allowed_commands holds 104 distinct command keys, each granted to
 * the window pattern "main", and admits checks a key against a window label. plugin_scopes gives
 * the opener's URL patterns, pattern_matches applies a pattern with `*`, and parse_plugin_key
 * splits "plugin:name|command".
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "framework/capabilities.h"

using namespace ostrel::framework;

TEST(CapabilitiesTest, TheMainWindowIsGrantedTheDefaultSetsOnly) {
    const auto table = allowed_commands();
    EXPECT_EQ(table.size(), 104u);
    std::set<std::string_view> keys;
    for (const AllowedCommand& entry : table) {
        keys.insert(entry.key);
        EXPECT_EQ(entry.window_pattern, "main");
    }
    // The same count of distinct keys shows that no key appears twice.
    EXPECT_EQ(keys.size(), 104u);

    EXPECT_TRUE(admits(table, "plugin:updater|check", "main"));
    EXPECT_TRUE(admits(table, "plugin:resources|close", "main"));
    EXPECT_TRUE(admits(table, "plugin:opener|reveal_item_in_dir", "main"));
    EXPECT_TRUE(admits(table, "plugin:window|is_visible", "main"));
    EXPECT_TRUE(admits(table, "plugin:automation|execute", "main"));
    EXPECT_FALSE(admits(table, "plugin:updater|check", "other"));
    // A pattern without `*` must match the whole label, so "main2" is refused.
    EXPECT_FALSE(admits(table, "plugin:updater|check", "main2"));
    // Commands outside the default sets stay refused even for "main".
    for (const char* refused : {"plugin:window|close", "plugin:window|set_title",
                                "plugin:opener|open_path", "plugin:window|hide"})
        EXPECT_FALSE(admits(table, refused, "main")) << refused;
}

TEST(CapabilitiesTest, OpenerScopeHoldsTheFourUrlPatterns) {
    EXPECT_EQ(scope_of(plugin_scopes(), "opener"),
              (std::vector<std::string>{"mailto:*", "tel:*", "http://*", "https://*"}));
    EXPECT_TRUE(pattern_matches("https://*", "https://example.org/a?b=c"));
    EXPECT_FALSE(pattern_matches("https://*", "file:///etc/passwd"));
    // The label is built with its length so that it keeps the NUL and "x"; it must not match
    // "main".
    EXPECT_FALSE(pattern_matches("main", std::string("main\0x", 6)));
}

TEST(CapabilitiesTest, PluginKeysSplitIntoPluginAndCommand) {
    auto key = parse_plugin_key("plugin:updater|check");
    ASSERT_TRUE(key);
    EXPECT_EQ(key->plugin, "updater");
    EXPECT_EQ(key->command, "check");
    EXPECT_FALSE(parse_plugin_key("list_repositories"));
    // The prefix "plugin:" is case-sensitive.
    EXPECT_FALSE(parse_plugin_key("Plugin:updater|check"));
}
