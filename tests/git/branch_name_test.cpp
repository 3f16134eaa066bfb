/*
 * Checks validate_branch_name against a table of names, each paired with the exact message
 * expected, or with an empty message when the name must be accepted. A rejected name must come
 * back as an ExecError whose stderr text is empty, so the refusal comes from the rule itself and
 * not from a git run. When a name breaks several checks, the message names the check that comes
 * first in the validator's order.
 */
#include "git/branch_name.h"

#include <gtest/gtest.h>

using namespace ostrel::git;

TEST(BranchNameTest, RuleNamesTheFirstFailingCheck) {
    struct Case {
        std::string name;
        std::string message;  // empty: accepted
    };
    // Several sequence failures share this message and do not name the sequence; only the "@{"
    // case names it.
    const std::string invalid_sequence = "Branch name contains invalid sequence";
    const Case cases[] = {
        {"", "Branch name cannot be empty"},
        {"-x", "Branch name cannot start with '-'"},
        {"- x", "Branch name cannot start with '-'"},
        {"a b", "Branch name contains invalid character: ' '"},
        {"x~1", "Branch name contains invalid character: '~'"},
        {"a^", "Branch name contains invalid character: '^'"},
        {"a:b", "Branch name contains invalid character: ':'"},
        {"a?", "Branch name contains invalid character: '?'"},
        {"a*", "Branch name contains invalid character: '*'"},
        {"a[b", "Branch name contains invalid character: '['"},
        {"a\\b", "Branch name contains invalid character: '\\'"},
        // The list's order decides, not the position in the name.
        {"a\\b c", "Branch name contains invalid character: ' '"},
        {"*~", "Branch name contains invalid character: '~'"},
        {"a..b", invalid_sequence},
        {"a.", invalid_sequence},
        {"a.lock", invalid_sequence},
        {".lock", invalid_sequence},
        // git reads "@{" as a reference expression; the older sequence messages still win.
        {"a@{b", "Branch name contains invalid sequence: '@{'"},
        {"@{-1}", "Branch name contains invalid sequence: '@{'"},
        {"main@{upstream}", "Branch name contains invalid sequence: '@{'"},
        {"a@{..b", invalid_sequence},
        {"a b@{", "Branch name contains invalid character: ' '"},
        {"feature/x", ""},
        {"a.lockx", ""},
        {"a/.lock/b", ""},
        {"a\tb", ""},
        {"lock", ""},
        {"a]", ""},
        {"a@b", ""},
        {"a{b", ""},
        {"a//b", ""},
        {"/a/", ""},
        {"機能/新規", ""},
    };
    for (const auto& c : cases) {
        auto result = validate_branch_name(c.name);
        if (c.message.empty()) {
            EXPECT_TRUE(result) << c.name;
            continue;
        }
        // ASSERT ends the test here, so result.error() is never read from a result that holds no
        // error.
        ASSERT_FALSE(result) << c.name;
        // std::get throws if the error holds an alternative other than ExecError, and gtest
        // reports that as a failure.
        const auto& error = std::get<ExecError>(result.error());
        EXPECT_EQ(error.message, c.message) << c.name;
        EXPECT_EQ(error.stderr_text, "") << c.name;
    }
}
