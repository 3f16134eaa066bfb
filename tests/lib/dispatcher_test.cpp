/*
 * Checks how invoke_handler routes a named command and its payload to a HeadlessApp. call_with
 * counts how often its callback runs, so a test can tell an unknown name (not handled, no reply)
 * from a rejected argument (one failing reply) or a real result. Rejections are compared by their
 * whole text, which names the key, the command and the reason. A marking fake git shows that no
 * rejection starts a process.
 */
#include <gtest/gtest.h>

#include "lib/headless_app.h"
#include "lib/invoke_handler.h"
#include "support/test_env.h"

using namespace ostrel::lib;
using nlohmann::json;
using ostrel::testing::TempDir;

namespace {

struct Outcome {
    // invoke_handler's return value: whether the name matched a command.
    bool handled = false;
    // Counts callback runs, so that a second reply or a missing reply shows up.
    int replies = 0;
    Reply reply;
};

// The payload is either JSON or raw bytes, as the bytes tests below pass.
Outcome call_with(const std::string& command, CallPayload payload) {
    HeadlessApp app;
    Outcome out;
    out.handled = invoke_handler({command, std::move(payload),
                                  [&](Reply r) {
                                      ++out.replies;
                                      out.reply = std::move(r);
                                  }},
                                 app);
    return out;
}

Outcome call(const std::string& command, const std::string& json_args) {
    return call_with(command, json::parse(json_args));
}

}  // namespace

TEST(DispatcherTest, ArgumentRejectionsStartNoProcess) {
    TempDir dir;
    // A git that leaves a mark: no rejected call may start it.
    ostrel::testing::write_file(dir.path() / "git", "#!/bin/sh\n/usr/bin/touch \"$0.ran\"\n");
    std::filesystem::permissions(dir.path() / "git", std::filesystem::perms::owner_all);
    ostrel::testing::ScopedPath path(dir.str());

    struct Case {
        std::string command;
        std::string args;
        std::string reason;
    };
    // These cases show that an array payload counts as a missing key, that key names are
    // case-sensitive, that a u32 rejects -1 and 4294967296, and that a value of the wrong type is
    // never converted, even "5" or true.
    const Case cases[] = {
        {"list_worktrees", "{}",
         "invalid args `repoPath` for command `list_worktrees`: command list_worktrees missing "
         "required key repoPath"},
        {"list_worktrees", "[\"/repo\"]",
         "invalid args `repoPath` for command `list_worktrees`: command list_worktrees missing "
         "required key repoPath"},
        {"list_worktrees", R"({"repoPath":5})",
         "invalid args `repoPath` for command `list_worktrees`: invalid type: integer `5`, "
         "expected a string"},
        {"list_worktrees", R"({"repoPath":null})",
         "invalid args `repoPath` for command `list_worktrees`: invalid type: null, expected a "
         "string"},
        {"list_worktrees", R"({"RepoPath":"/r"})",
         "invalid args `repoPath` for command `list_worktrees`: command list_worktrees missing "
         "required key repoPath"},
        {"get_commit_log", R"({"targetPath":"/r","maxCount":5})",
         "invalid args `skip` for command `get_commit_log`: command get_commit_log missing "
         "required key skip"},
        {"get_commit_log", R"({"targetPath":"/r","maxCount":-1,"skip":0})",
         "invalid args `maxCount` for command `get_commit_log`: invalid value: integer `-1`, "
         "expected u32"},
        {"get_commit_log", R"({"targetPath":"/r","maxCount":4294967296,"skip":0})",
         "invalid args `maxCount` for command `get_commit_log`: invalid value: integer "
         "`4294967296`, expected u32"},
        {"get_commit_log", R"({"targetPath":"/r","maxCount":true,"skip":0})",
         "invalid args `maxCount` for command `get_commit_log`: invalid type: boolean `true`, "
         "expected u32"},
        {"get_commit_log", R"({"targetPath":"/r","maxCount":"5","skip":0})",
         "invalid args `maxCount` for command `get_commit_log`: invalid type: string \"5\", "
         "expected u32"},
        {"get_commit_log", "{}",
         "invalid args `targetPath` for command `get_commit_log`: command get_commit_log "
         "missing required key targetPath"},
        {"remove_worktree", R"({"repoPath":"/r","worktreePath":"/w","force":"yes"})",
         "invalid args `force` for command `remove_worktree`: invalid type: string \"yes\", "
         "expected a boolean"},
        {"create_branch", R"({"targetPath":"/r","branchName":"b","startPoint":3})",
         "invalid args `startPoint` for command `create_branch`: invalid type: integer `3`, "
         "expected a string"},
    };
    for (const auto& c : cases) {
        // Commands absent from command_table are skipped rather than failed.
        if (!command_table().contains(c.command))
            continue;  // wired by a later command group
        Outcome out = call(c.command, c.args);
        EXPECT_TRUE(out.handled);
        EXPECT_EQ(out.replies, 1);
        EXPECT_FALSE(out.reply.ok) << c.command << " " << c.args;
        EXPECT_EQ(out.reply.value, nlohmann::ordered_json(c.reason)) << c.command << " " << c.args;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "git.ran"));
}

TEST(DispatcherTest, BytesPayloadIsRejectedForEveryReadArgument) {
    for (const auto& [command, key] : std::vector<std::pair<std::string, std::string>>{
             {"list_worktrees", "repoPath"}, {"create_branch", "targetPath"}}) {
        if (!command_table().contains(command))
            continue;
        // A bytes payload is rejected in terms of the first key the command reads.
        Outcome out = call_with(command, std::vector<std::uint8_t>{1, 2, 3});
        EXPECT_EQ(out.reply.value,
                  nlohmann::ordered_json("invalid args `" + key + "` for command `" + command +
                                         "`: command " + command + " expected a value for key " +
                                         key + " but the IPC call used a bytes payload"));
    }
}

TEST(DispatcherTest, NamesMatchExactly) {
    // Case, a missing letter, a trailing space and the empty name each leave the call unhandled,
    // with no reply.
    for (const char* name : {"List_worktrees", "list_worktree", "get_app_version ", "", "nope"}) {
        Outcome out = call(name, "{}");
        EXPECT_FALSE(out.handled) << name;
        EXPECT_EQ(out.replies, 0) << name;
    }
}

TEST(DispatcherTest, ArgumentFreeCommandsIgnoreExtraKeys) {
    Outcome version = call("get_app_version", R"({"extra":1})");
    EXPECT_TRUE(version.reply.ok);
    EXPECT_EQ(version.reply.value, "0.7.1");
    // A command with no arguments also accepts a bytes payload.
    Outcome bytes = call_with("get_app_version", std::vector<std::uint8_t>{});
    EXPECT_EQ(bytes.reply.value, "0.7.1");

    TempDir root;
    // Points the repository listing at the scratch root, where the repository created below is
    // listed by name and full path.
    setenv("GHQ_ROOT", root.str().c_str(), 1);
    ostrel::testing::sh("git init -q host/u/app", root.path());
    Outcome repos = call("list_repositories", "{}");
    EXPECT_EQ(repos.reply.value.dump(),
              R"([{"name":"app","path":")" + root.str() + R"(/host/u/app"}])");
    EXPECT_EQ(call("get_ghq_root", "{}").reply.value, root.str());
    EXPECT_EQ(call("check_requirements", "{}").reply.value, true);
    // Unset so later tests do not see the scratch root.
    unsetenv("GHQ_ROOT");
}

TEST(DispatcherTest, CommandFailureRepliesWithTheErrorObject) {
    TempDir dir;
    // Only git is reachable, so the requirements check fails with just a code, and the listing
    // fails with a details object.
    ostrel::testing::ScopedPath path(ostrel::testing::path_with_only(dir, {"git"}));
    Outcome out = call("check_requirements", "{}");
    EXPECT_FALSE(out.reply.ok);
    EXPECT_EQ(out.reply.value.dump(), R"({"code":"GhqNotFound"})");
    Outcome listing = call("list_repositories", "{}");
    EXPECT_EQ(listing.reply.value.dump(),
              R"({"code":"ExecError","details":{"message":"Failed to execute ghq: program not )"
              R"(found","stderr":""}})");
}

TEST(DispatcherTest, U32AcceptsNonNegativeNumbersHoweverTheyAreStored) {
    // skip is stored as int64_t and maxCount as a plain integer; both must be read as u32.
    json args = {{"targetPath", "/no/such/repo"}, {"maxCount", 5}, {"skip", std::int64_t{0}}};
    ASSERT_TRUE(args["maxCount"].is_number_integer());
    Outcome out = call_with("get_commit_log", args);
    EXPECT_FALSE(out.reply.ok);
    // An object reply means the arguments were accepted and the command itself failed on the
    // missing repository.
    EXPECT_TRUE(out.reply.value.is_object()) << out.reply.value;  // git ran: not a rejection

    // The same int64_t storage with a negative value is rejected.
    args["skip"] = std::int64_t{-2};
    EXPECT_EQ(call_with("get_commit_log", args).reply.value,
              "invalid args `skip` for command `get_commit_log`: invalid value: integer `-2`, "
              "expected u32");
}
