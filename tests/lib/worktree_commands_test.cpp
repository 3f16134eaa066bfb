/*
 * Drives worktree and branch commands through invoke_handler against real git repositories in
 * temporary folders and compares the JSON replies as exact text. Each call builds a fresh
 * HeadlessApp and keeps whatever reply the handler delivers, so only state kept on disk carries
 * from one call to the next.
 */
#include <gtest/gtest.h>

#include "lib/headless_app.h"
#include "lib/invoke_handler.h"
#include "support/test_env.h"

using namespace ostrel::lib;
using nlohmann::json;
using ostrel::testing::sh;
using ostrel::testing::TempDir;

namespace {

// Runs one command and returns the reply given to the callback; if the handler never replies, the
// preset failure "no reply" comes back.
Reply call(const std::string& command, const json& args) {
    HeadlessApp app;
    Reply reply{false, "no reply"};
    // The callback writes into a local that is read right after invoke_handler returns, so only a
    // reply delivered before then is seen.
    invoke_handler({command, args, [&](Reply r) { reply = std::move(r); }}, app);
    return reply;
}

std::string config_of(const std::string& repo) {
    // The stored settings as compact JSON text, for exact comparison with the expected outcome.
    return call("get_repo_config", {{"repoPath", repo}}).value.dump();
}

}  // namespace

TEST(WorktreeCommandsTest, ConfigArgumentIsReadAsTheSettingsRecord) {
    TempDir dir;
    sh("git init -q repo", dir.path());
    const std::string repo = dir.str() + "/repo";
    // Every rejection of the config argument starts with this text, followed by the reason.
    const std::string prefix = "invalid args `config` for command `set_repo_config`: ";
    struct Case {
        std::string config;
        std::string outcome;  // the stored settings, or the rejection reason
    };
    // config is read as a record of two nullable strings: as an object an unknown key such as
    // version is dropped and a missing key becomes null; as an array it needs exactly two elements
    // in order.
    const Case cases[] = {
        {R"({"worktree_template":"t","post_create_hook":"h","version":2})",
         R"({"worktree_template":"t","post_create_hook":"h"})"},
        {R"({"post_create_hook":"h2"})", R"({"worktree_template":null,"post_create_hook":"h2"})"},
        {R"(["t3",null])", R"({"worktree_template":"t3","post_create_hook":null})"},
        {R"({"worktree_template":null,"post_create_hook":null})",
         R"({"worktree_template":null,"post_create_hook":null})"},
        {R"({"post_create_hook":5})", "invalid type: integer `5`, expected a string"},
        {R"({"worktree_template":["x"]})", "invalid type: sequence, expected a string"},
        {R"(["t"])", "invalid length 1, expected struct WorktreeRepoConfig with 2 elements"},
        {R"([])", "invalid length 0, expected struct WorktreeRepoConfig with 2 elements"},
        {R"(["t",null,null])", "invalid length 3, expected fewer elements in array"},
        {R"([1,null])", "invalid type: integer `1`, expected a string"},
        {"null", "invalid type: null, expected struct WorktreeRepoConfig"},
        {R"("t")", "invalid type: string \"t\", expected struct WorktreeRepoConfig"},
        {"true", "invalid type: boolean `true`, expected struct WorktreeRepoConfig"},
    };
    for (const auto& c : cases) {
        Reply reply =
            call("set_repo_config", {{"repoPath", repo}, {"config", json::parse(c.config)}});
        // Each accepted case replaces the whole record, so outcome is the state that case alone
        // produces, as the second case's null template shows.
        if (reply.ok) {
            EXPECT_EQ(reply.value, nullptr) << c.config;
            EXPECT_EQ(config_of(repo), c.outcome) << c.config;
        } else {
            EXPECT_EQ(reply.value, nlohmann::ordered_json(prefix + c.outcome)) << c.config;
        }
    }
    // Leaving config out is rejected with the same prefix and a missing-key reason.
    EXPECT_EQ(
        call("set_repo_config", {{"repoPath", repo}}).value,
        nlohmann::ordered_json(prefix + "command set_repo_config missing required key config"));
}

TEST(WorktreeCommandsTest, WorktreeLifeCycleThroughTheDispatcher) {
    TempDir root;
    // Worktrees land under this root as worktrees/<repo name>/<branch>, so app with branch team/x
    // becomes root/worktrees/app/team/x.
    setenv("GHQ_ROOT", root.str().c_str(), 1);
    // The post-create hook prints OSTREL_WORKTREE_PATH and creates an untracked file, so the
    // reply's stdout shows the path and the new worktree is dirty.
    sh("git init -q host/u/app && cd host/u/app && git commit -q --allow-empty -m init && "
       "git config myclient.postCreateHook 'echo \"$OSTREL_WORKTREE_PATH\"; touch made'",
       root.path());
    const std::string repo = root.str() + "/host/u/app";
    const std::string worktree = root.str() + "/worktrees/app/team/x";

    Reply created = call(
        "create_worktree",
        {{"repoPath", repo}, {"branch", "team/x"}, {"newBranch", true}, {"baseBranch", nullptr}});
    EXPECT_EQ(created.value.dump(), R"({"code":0,"stdout":")" + worktree + R"(\n","stderr":""})");

    Reply listed = call("list_worktrees", {{"repoPath", repo}});
    EXPECT_EQ(listed.value.dump(),
              R"([{"path":")" + worktree +
                  R"(","branch":"team/x","head_message":"init",)"
                  R"("is_dirty":true,"ahead":0,"behind":0,"status_unreadable":false}])");

    // The hook's untracked file makes removal without force fail with DirtyWorktree.
    Reply dirty =
        call("remove_worktree", {{"repoPath", repo}, {"worktreePath", worktree}, {"force", false}});
    EXPECT_FALSE(dirty.ok);
    EXPECT_EQ(dirty.value.dump(),
              R"({"code":"DirtyWorktree","details":{"message":"Worktree is dirty"}})");
    Reply removed =
        call("remove_worktree", {{"repoPath", repo}, {"worktreePath", worktree}, {"force", true}});
    EXPECT_TRUE(removed.ok);
    EXPECT_EQ(call("list_worktrees", {{"repoPath", repo}}).value.dump(), "[]");

    // team/x can be checked out in the main repository once no worktree holds it.
    EXPECT_TRUE(call("switch_branch", {{"targetPath", repo}, {"branchName", "team/x"}}).ok);
    // The start point carries surrounding spaces, and the branch is still created.
    EXPECT_TRUE(call("create_branch",
                     {{"targetPath", repo}, {"branchName", "b"}, {"startPoint", " team/x "}})
                    .ok);
    EXPECT_TRUE(
        call("delete_branch", {{"targetPath", repo}, {"branchName", "b"}, {"force", false}}).ok);
    // Cleared so later tests do not inherit this root.
    unsetenv("GHQ_ROOT");
}
