#include "git/git_error.h"

#include <gtest/gtest.h>

using namespace ostrel::git;

TEST(GitErrorTest, JsonAndTextForms) {
    struct Case {
        GitError error;
        std::string json;
        std::string text;
    };
    const Case cases[] = {
        {GhqNotFound{}, R"({"code":"GhqNotFound"})", "GhqNotFound"},
        {GitNotFound{}, R"({"code":"GitNotFound"})", "GitNotFound"},
        {AuthFailed{"denied"}, R"({"code":"AuthFailed","details":{"message":"denied"}})",
         R"(AuthFailed { message: "denied" })"},
        {DirtyWorktree{"Worktree is dirty"},
         R"({"code":"DirtyWorktree","details":{"message":"Worktree is dirty"}})",
         R"(DirtyWorktree { message: "Worktree is dirty" })"},
        {BranchAlreadyExists{"main"},
         R"({"code":"BranchAlreadyExists","details":{"branch":"main"}})",
         R"(BranchAlreadyExists { branch: "main" })"},
        {HookScriptFailed{-1, "a", "b"},
         R"({"code":"HookScriptFailed","details":{"code":-1,"stderr":"b","stdout":"a"}})",
         R"(HookScriptFailed { code: -1, stdout: "a", stderr: "b" })"},
        {ExecError{"say \"hi\"\nnow", ""},
         R"({"code":"ExecError","details":{"message":"say \"hi\"\nnow","stderr":""}})",
         R"(ExecError { message: "say \"hi\"\nnow", stderr: "" })"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(git_error_to_json(c.error).dump(), c.json);
        EXPECT_EQ(fmt_git_error(c.error), c.text);
    }
}

TEST(GitErrorTest, TextFormEscapesControlsAndKeepsJapanese) {
    const GitError error = ExecError{std::string("a\\b\tc\rd\0e\x01 f", 12), "ファイル\u200b"};
    EXPECT_EQ(
        fmt_git_error(error),
        "ExecError { message: \"a\\\\b\\tc\\rd\\0e\\u{1} f\", stderr: \"ファイル\\u{200b}\" }");
}
