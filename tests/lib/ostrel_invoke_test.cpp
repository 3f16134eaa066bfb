#include <gtest/gtest.h>

#include "platform/spawn.h"

namespace {

ostrel::platform::CapturedRun invoke(const std::vector<std::string>& args) {
    return ostrel::platform::run_captured(OSTREL_INVOKE_PATH, args);
}

}  // namespace

TEST(OstrelInvokeTest, PrintsTheReplyAndExitsByItsKind) {
    auto version = invoke({"get_app_version", "{}"});
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_EQ(version.stdout_bytes, "\"0.7.1\"\n");

    auto unknown = invoke({"no_such_command", "{}"});
    EXPECT_EQ(unknown.exit_code, 1);
    EXPECT_EQ(unknown.stdout_bytes, "\"Command no_such_command not found\"\n");

    auto usage = invoke({});
    EXPECT_EQ(usage.exit_code, 2);
    auto bad_json = invoke({"get_app_version", "{"});
    EXPECT_EQ(bad_json.exit_code, 2);
}
