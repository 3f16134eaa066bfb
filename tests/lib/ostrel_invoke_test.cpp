/*
 * Runs the built command-line tool as a child process and checks its exit status and printed text.
 * A reply is printed as JSON with exit 0 and an error reply with exit 1. Unusable input, such as
 * missing arguments or text that is not JSON, exits with 2.
 */
#include <gtest/gtest.h>

#include "input/utf8.h"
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

// Inputs that once ended the tool with an abort or a crash: each gets its own error and exit
// status, and everything printed is valid UTF-8.
TEST(OstrelInvokeTest, HostileInputsGetTheirErrors) {
    // Both nestings pass the 128-level limit, one in the whole argument text and one inside a
    // field.
    const std::string deep = std::string(60000, '[') + std::string(60000, ']');
    const std::string deep_arg =
        R"({"repoPath":)" + std::string(200, '[') + std::string(200, ']') + "}";
    struct Case {
        std::vector<std::string> args;
        int exit_code;
        std::string said;  // found in what it printed
    };
    // Input that cannot be decoded, overflows or nests too deep exits with 2. Well-formed JSON of
    // the wrong type for a command, or an unknown command, is an error reply with 1. Bytes that
    // are not UTF-8 are shown as U+FFFD, so the output stays valid.
    const Case cases[] = {
        {{"\xff\xfe", "{}"}, 2, "the command name is not UTF-8: \uFFFD\uFFFD"},
        {{"get_\xc0\xafversion"}, 2, "not UTF-8"},
        {{"get_app_version", "1e400"}, 2, "number overflow"},
        {{"list_worktrees", R"({"repoPath":-1e400})"}, 2, "number overflow"},
        {{"get_app_version", deep}, 2, "nests deeper than 128 levels"},
        {{"list_worktrees", deep_arg}, 2, "nests deeper than 128 levels"},
        {{"list_worktrees", "{\"repoPath\":\"\xff\"}"}, 2, "the arguments are not JSON"},
        {{"list_worktrees", "{\"\xe6\x97\":1}"}, 2, "the arguments are not JSON"},
        {{"list_worktrees", R"({"repoPath":"\ud800"})"}, 2, "surrogate"},
        {{"list_worktrees", R"({"repoPath":[[[[1]]]]})"}, 1, "invalid type: sequence"},
        {{"list_worktrees", R"({"repoPath":1e308})"}, 1, "invalid type: floating point"},
        {{"get_commit_log", R"({"targetPath":"/x","maxCount":18446744073709551615,"skip":0})"},
         1,
         "expected u32"},
        {{"no_such_\xe6\x97\xa5"}, 1, "Command no_such_\xe6\x97\xa5 not found"},
    };
    for (const auto& c : cases) {
        const auto run = invoke(c.args);
        const std::string printed = run.stdout_bytes + run.stderr_bytes;
        // exit_code is empty when a signal ended the run, so this stops the case before it is
        // dereferenced.
        ASSERT_TRUE(run.exit_code) << c.args[0] << " ended by signal " << run.term_signal;
        EXPECT_EQ(*run.exit_code, c.exit_code) << printed;
        EXPECT_NE(printed.find(c.said), std::string::npos) << printed;
        EXPECT_TRUE(ostrel::input::is_valid_utf8(printed)) << printed;
    }
}
