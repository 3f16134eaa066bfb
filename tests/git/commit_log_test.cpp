/*
 * Tests get_commit_log paging and parse_commit_log's reading of NUL-separated log lines. A history
 * built with fast-import must come back in pages that join to exactly what git log --all
 * --topo-order prints. Hand-made lines check that short records are dropped, parents are split,
 * refs are trimmed, and decorations are split only at ", ". commit_log_args is inspected to show
 * that a skip beyond a signed int's range is clamped.
 */
#include "git/commit_log.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "support/test_env.h"

using namespace ostrel::git;
using ostrel::testing::sh;
using ostrel::testing::TempDir;
using namespace std::string_literals;

namespace {

// One hash per line, matching git log --format=%H, so pages can be compared with git's own
// listing.
std::string page_lines(const std::vector<CommitInfo>& commits) {
    std::string out;
    for (const auto& c : commits)
        out += c.hash + "\n";
    return out;
}

}  // namespace

TEST(CommitLogTest, PagesJoinUpToGitsOwnWalk) {
    TempDir repo;
    // 250 commits: two lines of history joined by a merge, one line kept only by a tag and
    // one only by a remote-tracking reference. fast-import keeps this quick.
    std::string stream;
    // Each commit gets the next mark, so later commits can name their parents as :mark. Timestamps
    // rise by one per mark.
    int mark = 0;
    // Appends count commits to ref and returns the last mark. Only the first commit gets the from
    // and merge parents, and only when they are nonzero.
    const auto commits = [&](const std::string& ref, int count, int from = 0, int merge = 0) {
        for (int i = 0; i < count; ++i) {
            ++mark;
            stream += "commit " + ref + "\nmark :" + std::to_string(mark) + "\ncommitter T <t@e> " +
                      std::to_string(1700000000 + mark) + " +0000\ndata <<E\n" + ref + " " +
                      std::to_string(i) + "\nE\n";
            if (i == 0 && from)
                stream += "from :" + std::to_string(from) + "\n";
            if (i == 0 && merge)
                stream += "merge :" + std::to_string(merge) + "\n";
        }
        return mark;
    };
    // main takes marks 1 to 90. side takes 91 to 150, starting from 50. The merge is 151, with
    // parents 90 and 150. The tag line takes 152 to 201 from 87, and the remote line takes 202 to
    // 250 from 80: 250 in all.
    const int main_tip = commits("refs/heads/main", 90);
    const int side_tip = commits("refs/heads/side", 60, 50);
    commits("refs/heads/main", 1, main_tip, side_tip);
    commits("refs/tags/only-tag", 50, main_tip - 3);
    commits("refs/remotes/origin/gone", 49, 80);
    ostrel::testing::write_file(repo.path() / "stream", stream);
    sh("git init -q . && git fast-import --quiet < stream", repo.path());
    // The expected order comes from git itself.
    const std::string expected = sh("git log --all --topo-order --format=%H", repo.path());

    std::string pages;
    for (std::uint32_t skip : {0u, 100u, 200u}) {
        auto page = get_commit_log(repo.str(), 100, skip);
        ASSERT_TRUE(page);
        // 250 commits split into pages of 100, 100 and 50.
        EXPECT_EQ(page->size(), skip < 200 ? 100u : 50u);
        pages += page_lines(*page);
    }
    EXPECT_EQ(pages, expected);

    // A count of zero, and a skip equal to the commit total, both give an empty page.
    EXPECT_TRUE(get_commit_log(repo.str(), 0, 0)->empty());
    EXPECT_TRUE(get_commit_log(repo.str(), 100, 250)->empty());
}

TEST(CommitLogTest, RecordsCarryParentsAuthorDateAndSplitRefs) {
    TempDir dir;
    sh("git init -q --bare origin.git && git init -q work && cd work && "
       "git remote add origin ../origin.git && git commit -q --allow-empty -m root && "
       "git checkout -q -b side && git commit -q --allow-empty -m 'side work' && "
       "git checkout -q main && git commit -q --allow-empty -m 'main work' && "
       "GIT_AUTHOR_DATE='2020-05-01T13:45:09+00:00' GIT_AUTHOR_NAME='Ada Ł' "
       "git merge -q --no-ff side -m 'merged side' && "
       "git push -q origin main && git tag 1.0 && git branch -q -D side",
       dir.path());
    // Newest first: merge, main work, side work, root.
    auto log = get_commit_log((dir.path() / "work").string(), 10, 0);
    ASSERT_TRUE(log);
    ASSERT_EQ(log->size(), 4u);
    const CommitInfo& merge = log->front();
    const std::string parents = sh("git rev-parse HEAD^1 HEAD^2", dir.path() / "work");
    // Parents keep git's order, first parent then second.
    EXPECT_EQ(merge.parent_hashes[0] + "\n" + merge.parent_hashes[1] + "\n", parents);
    EXPECT_EQ(merge.message, "merged side");
    EXPECT_EQ(merge.author, "Ada Ł");
    EXPECT_EQ(merge.date, "2020-05-01 13:45:09");  // the author date, not the committer date
    // git's decoration order, each entry as git wrote it between the commas.
    EXPECT_EQ(merge.refs, (std::vector<std::string>{"HEAD -> main", "tag: 1.0", "origin/main"}));
    EXPECT_EQ(sh("git log -1 --format=%D", dir.path() / "work"),
              "HEAD -> main, tag: 1.0, origin/main\n");

    const CommitInfo& root = log->back();
    // The root has no parents and no refs, and to_json writes the fields in this order.
    EXPECT_EQ(to_json(root).dump(), R"({"hash":")" + root.hash +
                                        R"(","parent_hashes":[],"message":"root","author":)"
                                        R"("Test Author","date":"2024-01-02 03:04:05","refs":[]})");
}

TEST(CommitLogTest, ShortLinesAreDroppedAndRefsTrimmed) {
    // In the first line, the double blank between parents still gives two parents, the message
    // keeps its trailing blank, and the refs lose their blanks and the carriage return. The empty
    // line is dropped. h2 has five fields and is dropped. h3 has a seventh field, which is
    // ignored.
    const std::string out =
        "h1\0p1  p2\0subject \0a\0d\0 x , tag: y \r\n"
        "\n"
        "h2\0\0s\0a\0d\n"
        "h3\0\0s\0a\0d\0\0extra\n"s;
    const auto commits = parse_commit_log(out);
    ASSERT_EQ(commits.size(), 2u);
    EXPECT_EQ(commits[0].parent_hashes, (std::vector<std::string>{"p1", "p2"}));
    EXPECT_EQ(commits[0].message, "subject ");
    EXPECT_EQ(commits[0].refs, (std::vector<std::string>{"x", "tag: y"}));
    EXPECT_EQ(commits[1].hash, "h3");
    EXPECT_TRUE(commits[1].parent_hashes.empty());
    EXPECT_TRUE(commits[1].refs.empty());
}

// git joins the decorations with ", "; a ref name holds no blank but may hold a comma.
TEST(CommitLogTest, DecorationsSplitOnlyWhereGitJoinedThem) {
    const struct {
        std::string decorations;
        std::vector<std::string> refs;
    } cases[] = {
        {"", {}},
        {"HEAD -> main", {"HEAD -> main"}},
        {"HEAD -> fix/issue-12,13, tag: v1,2, origin/a,b",
         {"HEAD -> fix/issue-12,13", "tag: v1,2", "origin/a,b"}},
        {"x,, tag: ,y,", {"x,", "tag: ,y,"}},
        {"tag: v1, tag: v2", {"tag: v1", "tag: v2"}},
    };
    for (const auto& c : cases) {
        const auto commits = parse_commit_log("h\0\0s\0a\0d\0"s + c.decorations + "\n");
        ASSERT_EQ(commits.size(), 1u) << c.decorations;
        EXPECT_EQ(commits[0].refs, c.refs) << c.decorations;
    }

    TempDir repo;
    // Real ref names holding commas must survive git's decoration.
    sh("git init -q . && git commit -q --allow-empty -m one && git branch fix/issue-12,13 && "
       "git tag -a v1,2 -m t && git tag v3",
       repo.path());
    auto log = get_commit_log(repo.str(), 10, 0);
    ASSERT_TRUE(log);
    ASSERT_EQ(log->size(), 1u);
    // git lists HEAD first, then the tags, then the other branch.
    EXPECT_EQ(log->front().refs, (std::vector<std::string>{"HEAD -> main", "tag: v3", "tag: v1,2",
                                                           "fix/issue-12,13"}));
}

// git reads --skip as a signed int: a larger count must still skip everything, not wrap.
TEST(CommitLogTest, SkipsPastGitsRangeGiveTheEmptyPage) {
    // Any skip above 2147483647 is passed as 2147483647, so git never sees a number outside its
    // signed int range.
    const struct {
        std::uint32_t skip;
        std::string passed;
    } cases[] = {
        {0u, "0"},
        {2147483647u, "2147483647"},
        {2147483648u, "2147483647"},
        {4294967295u, "2147483647"},
    };
    TempDir repo;
    sh("git init -q . && git commit -q --allow-empty -m one", repo.path());
    for (const auto& c : cases) {
        const std::vector<std::string> args = commit_log_args(100, c.skip);
        const auto at = std::find(args.begin(), args.end(), "--skip");
        ASSERT_NE(at, args.end());
        EXPECT_EQ(*(at + 1), c.passed) << c.skip;
        auto page = get_commit_log(repo.str(), 100, c.skip);
        ASSERT_TRUE(page) << c.skip;
        // The repository has one commit, so any nonzero skip gives the empty page.
        EXPECT_EQ(page->size(), c.skip == 0 ? 1u : 0u) << c.skip;
    }
}
