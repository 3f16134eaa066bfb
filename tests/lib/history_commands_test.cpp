// The history commands through the dispatcher: argument keys, exact reply texts.
#include <gtest/gtest.h>

#include "lib/headless_app.h"
#include "lib/invoke_handler.h"
#include "support/test_env.h"

using namespace ostrel::lib;
using ostrel::testing::sh;
using ostrel::testing::TempDir;

namespace {

// Each call gets a fresh app. The reply starts as a failure with the text "no reply", so a handler
// that never answers fails the comparisons instead of leaving them empty.
Reply call(const std::string& command, const nlohmann::json& args) {
    HeadlessApp app;
    Reply reply{false, "no reply"};
    EXPECT_TRUE(invoke_handler({command, args, [&](Reply r) { reply = std::move(r); }}, app));
    return reply;
}

}  // namespace

TEST(HistoryCommandsTest, RepliesAreCompactRecords) {
    TempDir repo;
    // The repository has one commit tagged v1, then an uncommitted append to a.txt, so the working
    // tree diff below lists a.txt as modified.
    sh("git init -q . && echo a > a.txt && git add a.txt && git commit -q -m first && "
       "git tag v1 && echo b >> a.txt",
       repo.path());
    // Cuts the line end: rev-parse prints the 40 hex digits of the hash and then a newline.
    const std::string hash = ostrel::testing::sh("git rev-parse HEAD", repo.path()).substr(0, 40);
    const nlohmann::json at = {{"targetPath", repo.str()}};

    EXPECT_EQ(call("list_branches", at).value.dump(),
              R"([{"name":"main","is_local":true,"is_current":true,"upstream":null,"ahead":0,)"
              R"("behind":0}])");
    EXPECT_EQ(call("list_tags", at).value.dump(), R"([{"name":"v1"}])");
    EXPECT_EQ(call("get_commit_log", nlohmann::json::parse(R"({"targetPath":")" + repo.str() +
                                                           R"(","maxCount":100,"skip":0})"))
                  .value.dump(),
              R"([{"hash":")" + hash +
                  R"(","parent_hashes":[],"message":"first","author":"Test Author",)"
                  R"("date":"2024-01-02 03:04:05","refs":["HEAD -> main","tag: v1"]}])");
    // The tag name is accepted as commitHash and resolves to the full hash in the reply.
    EXPECT_EQ(
        call("get_commit_detail", {{"targetPath", repo.str()}, {"commitHash", "v1"}}).value.dump(),
        R"({"hash":")" + hash +
            R"(","message":"first","author":"Test Author","date":"2024-01-02 03:04:05",)"
            R"("files":[{"path":"a.txt","status":"added","old_path":null}],"diff":""})");
    EXPECT_EQ(call("get_working_tree_diff", at).value.dump(),
              R"({"hash":"WORKING_TREE","message":"Uncommitted Changes","author":"You",)"
              R"("date":"Now","files":[{"path":"a.txt","status":"modified","old_path":null}],)"
              R"("diff":""})");
}

TEST(HistoryCommandsTest, FailuresAndRejections) {
    // A path of only spaces counts as empty and fails as an ExecError record with its code and
    // details.
    Reply failed = call("list_tags", {{"targetPath", "  "}});
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.value.dump(),
              R"({"code":"ExecError","details":{"message":"Path cannot be empty","stderr":""}})");

    // A missing required key gets a reply whose value is a plain string naming the key and the
    // command, not a code record.
    Reply rejected = call("get_commit_detail", {{"targetPath", "/r"}});
    EXPECT_FALSE(rejected.ok);
    EXPECT_EQ(rejected.value,
              "invalid args `commitHash` for command `get_commit_detail`: command "
              "get_commit_detail missing required key commitHash");
}
