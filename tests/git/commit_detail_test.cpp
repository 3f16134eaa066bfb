#include "git/commit_detail.h"

#include <gtest/gtest.h>

#include "git/text.h"
#include "support/test_env.h"

using namespace ostrel::git;
using ostrel::testing::sh;
using ostrel::testing::TempDir;
using namespace std::string_literals;

namespace {

std::string listed(const std::vector<FileChange>& files) {
    std::string out;
    for (const auto& f : files)
        out += f.status + " " + f.path + (f.old_path ? " <- " + *f.old_path : "") + "\n";
    return out;
}

}  // namespace

TEST(CommitDetailTest, TrimQuotesDropsOnlyOuterQuotes) {
    const std::pair<std::string, std::string> cases[] = {
        {"\"a b\"", "a b"},
        {"\"\"x\"\"\"", "x"},
        {"\"a\\\"b\"", "a\\\"b"},
        {"\"\"\"", ""},
        {"a\"b", "a\"b"},
        {"", ""},
        {"\"\\346\\227\"", "\\346\\227"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(trim_quotes(in), out) << in;
}

TEST(CommitDetailTest, GitQuotedNamesAreDecoded) {
    const std::pair<std::string, std::string> cases[] = {
        {"\"a\\\"b\"", "a\"b"},
        {"\"back\\\\slash\"", "back\\slash"},
        {"\"tab\\there\"", "tab\there"},
        {"\"\\001x\"", "\001x"},
        {"plain.txt", "plain.txt"},
        {"\"\"x\"\"", "x"},        // not git's quoting: outer quotes trimmed as before
        {"\"bad\\q\"", "bad\\q"},  // an unknown escape: left as written
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(path_from_git(in), out) << in;
}

TEST(CommitDetailTest, CommitFilesByStatus) {
    TempDir repo;
    sh("git init -q . && git config diff.renames copies && "
       "seq 1 100 > moved.txt && seq 1 90 > source.txt && echo x > gone.txt && "
       "git add . && git commit -q -m base && "
       "git mv moved.txt renamed.txt && git rm -q gone.txt && cp source.txt copy.txt && "
       "echo more >> source.txt && echo new > 'added \"q\".txt' && echo ja > 日本語.txt && "
       "git add . && git commit -q -m '  several changes  '",
       repo.path());
    auto detail = get_commit_detail(repo.str(), "HEAD");
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->hash, trim(sh("git rev-parse HEAD", repo.path())));
    EXPECT_EQ(detail->message, "several changes");
    EXPECT_EQ(detail->author, "Test Author");
    EXPECT_EQ(detail->date, "2024-01-02 03:04:05");
    EXPECT_EQ(listed(detail->files),
              "added added \"q\".txt\n"  // git quotes this name; the real one is listed
              "copied copy.txt <- source.txt\n"
              "deleted gone.txt\n"
              "renamed renamed.txt <- moved.txt\n"
              "modified source.txt\n"
              "added 日本語.txt\n");
    EXPECT_EQ(to_json(detail->files[3]).dump(),
              R"({"path":"renamed.txt","status":"renamed","old_path":"moved.txt"})");
    EXPECT_EQ(sh("git show --name-status --format= HEAD -- renamed.txt moved.txt", repo.path()),
              "R100\tmoved.txt\trenamed.txt\n");

    sh("git commit -q --allow-empty -m empty", repo.path());
    EXPECT_EQ(to_json(*get_commit_detail(repo.str(), "HEAD")).dump(),
              R"({"hash":")" + trim(sh("git rev-parse HEAD", repo.path())) +
                  R"(","message":"empty","author":"Test Author","date":"2024-01-02 03:04:05",)"
                  R"("files":[],"diff":""})");
}

TEST(CommitDetailTest, RefusalsAndFailures) {
    TempDir repo;
    sh("git init -q . && git commit -q --allow-empty -m one", repo.path());
    auto dashed = get_commit_detail(repo.str(), "--output=/tmp/x");
    ASSERT_FALSE(dashed);
    EXPECT_EQ(fmt_git_error(dashed.error()),
              R"(ExecError { message: "Commit hash cannot start with '-'", stderr: "" })");

    auto unknown = get_commit_detail(repo.str(), "nosuchrev");
    ASSERT_FALSE(unknown);
    EXPECT_EQ(std::get<ExecError>(unknown.error()).message, "Command git failed");
    EXPECT_NE(std::get<ExecError>(unknown.error()).stderr_text.find("nosuchrev"),
              std::string::npos);

    EXPECT_EQ(fmt_git_error(parse_commit_show("h\0a\0d"s).error()),
              R"(ExecError { message: "Invalid output", stderr: "" })");
    EXPECT_FALSE(parse_commit_show(""));
}

TEST(CommitDetailTest, NameStatusLinesAreReadLeniently) {
    const std::string out =
        "h\0a\0d\0 subject \0extra\n\n"
        "T\tlink\n"
        "U\tconflict\n"
        "m\tlower\n"
        "R75\tonly-one\n"
        "C\tfrom\tto\textra\n"
        "A\n"
        " \tblank-status\n"
        "D\t\"quoted name\"\n"s;
    auto detail = parse_commit_show(out);
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->message, "subject");
    EXPECT_EQ(listed(detail->files),
              "modified link\nmodified conflict\nmodified lower\nrenamed only-one\n"
              "copied to <- from\ndeleted quoted name\n");
}

TEST(CommitDetailTest, WorkingTreeChanges) {
    TempDir repo;
    sh("git init -q . && mkdir src && echo a > src/a.txt && echo r > old.txt && "
       "git add . && git commit -q -m base && echo changed >> src/a.txt",
       repo.path());
    // Only an unstaged change: the first line starts with a blank status column.
    EXPECT_EQ(listed(get_working_tree_diff(repo.str())->files), "modified src/a.txt\n");

    sh("git mv old.txt new.txt && mkdir -p fresh/deep && touch fresh/1 fresh/2 fresh/deep/3 "
       "日本.txt",
       repo.path());
    auto detail = get_working_tree_diff(repo.str());
    ASSERT_TRUE(detail);
    EXPECT_EQ(listed(detail->files),
              "renamed new.txt <- old.txt\n"
              "modified src/a.txt\n"
              "untracked fresh/1\n"
              "untracked fresh/2\n"
              "untracked fresh/deep/3\n"
              "untracked 日本.txt\n");

    sh("git reset -q --hard && git clean -qfd", repo.path());
    EXPECT_EQ(to_json(*get_working_tree_diff(repo.str())).dump(),
              R"({"hash":"WORKING_TREE","message":"Uncommitted Changes","author":"You",)"
              R"("date":"Now","files":[],"diff":""})");

    TempDir outside;
    EXPECT_EQ(std::get<ExecError>(get_working_tree_diff(outside.str()).error()).message,
              "Command git failed");
}

TEST(CommitDetailTest, StatusCharactersDecideTheStatus) {
    EXPECT_EQ(listed(parse_working_tree_status("MM m\n"
                                               "AM a\n"
                                               "AD ad\n"
                                               "RM old -> new\n"
                                               " D d\n"
                                               "DD dd\n"
                                               "UU u\n"
                                               "?? \"q u\"\n"
                                               "R  no-arrow\n"
                                               "R  \"\" -> x\n"
                                               "R   -> y\n"
                                               "C  src -> copy\n"
                                               "M \n"
                                               "\xe6\x97\xa5 x\n")),
              "modified m\nadded a\ndeleted ad\nrenamed new <- old\ndeleted d\ndeleted dd\n"
              "modified u\nuntracked q u\nrenamed no-arrow\nrenamed x <- \nrenamed -> y\n"
              "copied copy <- src\n");
}
