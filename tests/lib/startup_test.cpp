/*
 * Checks start-up pieces that need no window: the rule that turns the automation port text into a
 * number, building the application context on a dedicated thread, the manifest values that context
 * carries, and parsing and printing semantic versions.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include "app_identity.h"
#include "framework/app_context.h"
#include "lib/app_context.h"
#include "lib/automation_port.h"
#include "lib/context_thread.h"

using namespace ostrel;

// Only an optional single leading plus followed by decimal digits in 0..65535 is accepted; empty
// text, a bare plus, a minus sign, a space, a letter among the digits, overflow or a stray byte
// all give the fallback 4445.
TEST(StartupTest, AutomationPortRule) {
    struct Case {
        const char* value;
        std::uint16_t port;
    };
    // For example "+5000" and "5000" both give 5000, while "++5000" and "70000" fall back to 4445.
    const Case cases[] = {{"+5000", 5000},  {"5000", 5000},  {"0", 0},
                          {"65535", 65535}, {"", 4445},      {"+", 4445},
                          {"-5000", 4445},  {"50a0", 4445},  {"70000", 4445},
                          {"++5000", 4445}, {" 5000", 4445}, {"99999999999999999999", 4445},
                          {"\xff", 4445}};
    for (const Case& c : cases)
        EXPECT_EQ(lib::parse_automation_port(c.value), c.port) << '"' << c.value << '"';
}

TEST(StartupTest, ContextIsBuiltOnItsOwnThreadWithAnEightMebibyteStack) {
    std::size_t stack = 0;
    char name[32] = {};
    bool other_thread = false;
    const pthread_t main_thread = pthread_self();
    // The lambda runs on the context thread and reports that thread's stack size, name and
    // difference from the caller through captured references; its return value becomes the context
    // handed back here.
    framework::AppContext context = lib::build_on_context_thread([&] {
        pthread_attr_t attributes;
        // pthread_getattr_np and pthread_getname_np are GNU extensions, so this test depends on
        // Linux.
        pthread_getattr_np(pthread_self(), &attributes);
        pthread_attr_getstacksize(&attributes, &stack);
        pthread_attr_destroy(&attributes);
        pthread_getname_np(pthread_self(), name, sizeof name);
        other_thread = !pthread_equal(main_thread, pthread_self());
        return lib::build_app_context(framework::embedded_assets());
    });
    EXPECT_TRUE(other_thread);
    // At least 8 * 1024 * 1024 bytes, not exactly, since the actual stack may be rounded up.
    EXPECT_GE(stack, 8u * 1024 * 1024);
    EXPECT_STREQ(name, "app-context");
    EXPECT_EQ(context.package.version.to_string(), "0.7.1");
}

TEST(StartupTest, ContextHoldsTheManifest) {
    framework::AppContext context = lib::build_app_context(framework::embedded_assets());
    EXPECT_EQ(context.product_name, "Ostrel");
    EXPECT_EQ(context.identifier, "com.fenmarsh.ostrel");
    ASSERT_EQ(context.windows.size(), 1u);
    const framework::WindowConfig& main = context.windows[0];
    EXPECT_EQ(main.label, "main");
    EXPECT_EQ(main.title, "Ostrel");
    EXPECT_EQ(main.width, 1280);
    EXPECT_EQ(main.height, 720);
    EXPECT_EQ(main.min_width, 1280);
    EXPECT_EQ(main.min_height, 720);
    // Only the length of the policy text and of the updater key is checked, not their content.
    EXPECT_EQ(context.content_security_policy.size(), 93u);
    ASSERT_TRUE(context.default_window_icon);
    EXPECT_EQ(context.default_window_icon->width, 32);
    EXPECT_EQ(context.default_window_icon->height, 32);
    EXPECT_TRUE(context.default_window_icon->well_formed());
    EXPECT_EQ(context.package.authors, "fenmarsh");
    EXPECT_EQ(context.package.description, "Worktree-based Git Client");
    const auto& updater = context.plugin_config["updater"];
    EXPECT_EQ(updater.begin().key(), "endpoints");
    EXPECT_EQ(updater["pubkey"].get<std::string>().size(), 152u);
    EXPECT_TRUE(updater["endpoints"][0].get<std::string>().ends_with("/ostrel/latest.json"));
    EXPECT_EQ(updater["endpoints"][0].get<std::string>().rfind("https://", 0), 0u);
}

TEST(StartupTest, SemanticVersionsParseAndPrint) {
    // Versions with a pre-release part, a build part or both print back exactly as written.
    for (const char* text : {"0.7.1", "1.2.3-rc.1", "1.2.3+build.5", "1.2.3-beta+exp"})
        EXPECT_EQ(framework::SemanticVersion::parse(text)->to_string(), text);
    // A missing patch number, a leading zero, an empty pre-release or build part and a non-numeric
    // part are each rejected.
    for (const char* text : {"0.7", "01.2.3", "1.2.3-", "1.2.x", "1.2.3+"})
        EXPECT_FALSE(framework::SemanticVersion::parse(text)) << text;
}
