// discard_working_tree_files through the dispatcher: how `targets` is read.
#include <gtest/gtest.h>

#include "lib/headless_app.h"
#include "lib/invoke_handler.h"
#include "support/test_env.h"

using namespace ostrel::lib;
using ostrel::testing::TempDir;

namespace {

// Runs one call on a fresh HeadlessApp and returns whatever the callback received; the placeholder
// reply stays if the callback never runs.
Reply discard(const std::string& json_args) {
    HeadlessApp app;
    Reply reply{false, "no reply"};
    invoke_handler({"discard_working_tree_files", nlohmann::json::parse(json_args),
                    [&](Reply r) { reply = std::move(r); }},
                   app);
    return reply;
}

}  // namespace

TEST(DiscardCommandTest, TargetsThatCannotBeReadAreRejectedBeforeAnythingRuns) {
    TempDir dir;
    // A git that leaves a mark: no rejected call may start it.
    ostrel::testing::write_file(dir.path() / "git", "#!/bin/sh\n/usr/bin/touch \"$0.ran\"\n");
    // The fake git below is the only program on PATH, so any git run leaves git.ran next to it.
    std::filesystem::permissions(dir.path() / "git", std::filesystem::perms::owner_all);
    ostrel::testing::ScopedPath path(dir.str());

    // targets must be an array whose items are either a two-element array or an object with path
    // and is_untracked. The last case shows that a valid item before a bad one does not save the
    // request.
    const std::pair<std::string, std::string> cases[] = {
        {R"("a.txt")", R"(invalid type: string "a.txt", expected a sequence)"},
        {"null", "invalid type: null, expected a sequence"},
        {R"(["a.txt"])", R"(invalid type: string "a.txt", expected struct DiscardFileTarget)"},
        {R"([["a.txt"]])", "invalid length 1, expected struct DiscardFileTarget with 2 elements"},
        {R"([["a.txt",true,1]])", "invalid length 3, expected fewer elements in array"},
        {R"([{"path":"a.txt"}])", "missing field `is_untracked`"},
        {R"([{"is_untracked":true}])", "missing field `path`"},
        {R"([{"path":5,"is_untracked":true}])", "invalid type: integer `5`, expected a string"},
        {R"([{"path":"a","is_untracked":"no"}])",
         R"(invalid type: string "no", expected a boolean)"},
        {R"([{"path":"ok","is_untracked":true},null])",
         "invalid type: null, expected struct DiscardFileTarget"},
    };
    for (const auto& [targets, reason] : cases) {
        // Every rejection uses the same prefix naming the argument and the command, followed by
        // the reason.
        Reply reply = discard(R"({"targetPath":"/r","targets":)" + targets + "}");
        EXPECT_FALSE(reply.ok);
        EXPECT_EQ(reply.value,
                  "invalid args `targets` for command `discard_working_tree_files`: " + reason)
            << targets;
    }
    // A request with no targets key at all gets its own reason.
    EXPECT_EQ(discard(R"({"targetPath":"/r"})").value,
              "invalid args `targets` for command `discard_working_tree_files`: command "
              "discard_working_tree_files missing required key targets");
    // An empty list is valid and answers with both lists empty.
    Reply empty = discard(R"({"targetPath":"/r","targets":[]})");
    EXPECT_TRUE(empty.ok);
    EXPECT_EQ(empty.value.dump(), R"({"succeeded":[],"failed":[]})");
    // None of the calls above, including the empty list, ran git.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "git.ran"));
}

TEST(DiscardCommandTest, PairsAndExtraMembersAreRead) {
    TempDir repo;
    // a and b are untracked, so discarding them deletes them.
    ostrel::testing::sh("git init -q . && git commit -q --allow-empty -m base && touch a b",
                        repo.path());
    // Pair and object forms can be mixed, and an unknown member such as "x" is ignored. The empty
    // path fails on its own while the other two succeed.
    Reply reply = discard(R"({"targetPath":")" + repo.str() +
                          R"(","targets":[["a",true],{"path":"b","is_untracked":true,"x":1},)"
                          R"({"path":"","is_untracked":false}]})");
    EXPECT_TRUE(reply.ok);
    EXPECT_EQ(reply.value.dump(),
              R"({"succeeded":["a","b"],"failed":[{"path":"","error":"ExecError { message: )"
              R"(\"File path cannot be empty\", stderr: \"\" }"}]})");
    EXPECT_FALSE(std::filesystem::exists(repo.path() / "a"));
}

// A path listed twice, a rename, a submodule and a folder git tracks files in, in one request:
// only the rename is discarded, and the reply says why each of the others was not.
TEST(DiscardCommandTest, OnlyWhatIsDiscardedAsListedSucceeds) {
    TempDir upstream, repo;
    using ostrel::testing::sh;
    sh("git init -q . && echo 1 > s.txt && git add . && git commit -q -m one && "
       "echo 2 > s.txt && git commit -q -am two",
       upstream.path());
    // same.txt is dropped from the index and recreated as untracked, and a.txt is renamed to b.txt
    // and edited. The submodule is moved back one commit and docs/guide.md is edited.
    sh("git init -q . && echo a > a.txt && echo committed > same.txt && mkdir docs && "
       "echo g > docs/guide.md && git -c protocol.file.allow=always submodule add -q '" +
           upstream.str() +
           "' sub && git add . && git commit -q -m base && git -C sub checkout -q HEAD~1 && "
           "git rm -q --cached same.txt && echo mine > same.txt && git mv a.txt b.txt && "
           "echo edit >> b.txt && echo edit >> docs/guide.md",
       repo.path());
    Reply reply = discard(R"({"targetPath":")" + repo.str() +
                          R"(","targets":[["same.txt",false],["b.txt",false],["sub",false],)"
                          R"(["docs",true]]})");
    EXPECT_TRUE(reply.ok);
    // Builds one failed entry: the path and the error text, with empty stderr.
    const auto refused = [](const std::string& path, const std::string& message) {
        return nlohmann::ordered_json{
            {"path", path}, {"error", "ExecError { message: \"" + message + "\", stderr: \"\" }"}};
    };
    EXPECT_EQ(reply.value.dump(),
              (nlohmann::ordered_json{
                   {"succeeded", {"b.txt"}},
                   {"failed",
                    {refused("same.txt", "Not restored: an untracked file is in the way: same.txt"),
                     refused("sub", "Not discarded: sub is a submodule; update it with git"),
                     refused("docs", "Not deleted: git tracks files in docs")}}})
                  .dump());
    // Only the rename was undone: b.txt is gone and a.txt is back, while the other three changes
    // remain.
    EXPECT_EQ(sh("git status --porcelain", repo.path()),
              " M docs/guide.md\nD  same.txt\n M sub\n?? same.txt\n");
    // The refused files keep their contents, and the restored a.txt holds its committed "a".
    EXPECT_EQ(sh("cat a.txt same.txt docs/guide.md", repo.path()), "a\nmine\ng\nedit\n");
}
