#include "git/refs.h"

#include <gtest/gtest.h>

#include "support/test_env.h"

using namespace ostrel::git;
using ostrel::testing::sh;
using ostrel::testing::TempDir;
using namespace std::string_literals;

namespace {

std::string as_json(const std::vector<BranchInfo>& branches) {
    std::string out;
    for (const auto& b : branches)
        out += to_json(b).dump() + "\n";
    return out;
}

}  // namespace

TEST(RefsTest, EmptyRepositoryHasNoBranchesOrTags) {
    TempDir repo;
    sh("git init -q .", repo.path());
    EXPECT_TRUE(list_branches(repo.str())->empty());
    EXPECT_TRUE(list_tags(repo.str())->empty());
}

TEST(RefsTest, BranchesCarryUpstreamAndTrackingCounts) {
    TempDir dir;
    sh("git init -q --bare origin.git && git clone -q origin.git work 2>/dev/null && cd work && "
       "git commit -q --allow-empty -m base && git push -q origin main && "
       "git checkout -q -b gone && git push -q -u origin gone && git push -q origin --delete gone "
       "&& git checkout -q -b lonely main && git checkout -q main && "
       "git clone -q ../origin.git ../other && git -C ../other commit -q --allow-empty -m theirs "
       "&& "
       "git -C ../other push -q origin main && git fetch -q && "
       "git commit -q --allow-empty -m one && git commit -q --allow-empty -m two && "
       "git remote set-head origin main && git tag 1.0 && git tag v2.0/rc",
       dir.path());
    const std::string work = (dir.path() / "work").string();
    auto branches = list_branches(work);
    ASSERT_TRUE(branches);
    EXPECT_EQ(
        as_json(*branches),
        R"({"name":"gone","is_local":true,"is_current":false,"upstream":"origin/gone","ahead":0,"behind":0}
{"name":"lonely","is_local":true,"is_current":false,"upstream":null,"ahead":0,"behind":0}
{"name":"main","is_local":true,"is_current":true,"upstream":"origin/main","ahead":2,"behind":1}
{"name":"origin/main","is_local":false,"is_current":false,"upstream":null,"ahead":0,"behind":0}
)");

    // Asked in a linked worktree, that worktree's branch is the current one.
    sh("git worktree add -q ../linked lonely", work);
    std::vector<std::string> current;
    auto linked = list_branches((dir.path() / "linked").string());
    ASSERT_TRUE(linked);
    for (const auto& b : *linked)
        if (b.is_current)
            current.push_back(b.name);
    EXPECT_EQ(current, std::vector<std::string>{"lonely"});

    auto tags = list_tags(work);
    ASSERT_TRUE(tags);
    ASSERT_EQ(tags->size(), 2u);
    EXPECT_EQ(to_json(tags->at(1)).dump(), R"({"name":"v2.0/rc"})");
}

TEST(RefsTest, ListingReadsFieldsLeniently) {
    const std::string out =
        "refs/heads/a\0*\0o/a\0ahead +5, behind 4294967295\n"
        "refs/heads/b\0 \0o/b\0ahead x, behind +\n"
        "refs/heads/c\0*x\0\0ahead 4294967296, behind 3, behind 7\n"
        "refs/heads/d\n"
        "  \r\n"
        "refs/remotes/o/x\0*\0o/y\0ahead 9\n"
        "refs/remotes/o/HEAD\0\0\0\n"
        "refs/tags/t\0\0\0\n"
        "HEAD\0*\0\0\n"s;
    EXPECT_EQ(
        as_json(parse_branch_listing(out)),
        R"({"name":"a","is_local":true,"is_current":true,"upstream":"o/a","ahead":5,"behind":4294967295}
{"name":"b","is_local":true,"is_current":false,"upstream":"o/b","ahead":0,"behind":0}
{"name":"c","is_local":true,"is_current":false,"upstream":null,"ahead":0,"behind":7}
{"name":"d","is_local":true,"is_current":false,"upstream":null,"ahead":0,"behind":0}
{"name":"o/x","is_local":false,"is_current":false,"upstream":null,"ahead":0,"behind":0}
)");
}

TEST(RefsTest, FailuresAreTheRunnersErrors) {
    TempDir outside;
    auto branches = list_branches(outside.str());
    ASSERT_FALSE(branches);
    EXPECT_EQ(std::get<ExecError>(branches.error()).message, "Command git failed");
    EXPECT_NE(std::get<ExecError>(branches.error()).stderr_text.find("not a git repository"),
              std::string::npos);
    EXPECT_EQ(fmt_git_error(list_tags(" -x").error()),
              R"(ExecError { message: "Path cannot start with '-'", stderr: "" })");
}
