#include "git/commit_detail.h"

#include <filesystem>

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

TEST(CommitDetailTest, NameStatusEntriesAreReadLeniently) {
    const std::string out =
        "h\0a\0d\0 subject \0\n"
        "T\0link\0"
        "U\0conflict\0"
        "m\0lower\0"
        "C\0from\0to\0"
        " \0"
        "D\0\"quoted name\"\0"
        "R75\0only-one\0"s;
    auto detail = parse_commit_show(out);
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->message, "subject");
    EXPECT_EQ(listed(detail->files),
              "modified link\nmodified conflict\nmodified lower\ncopied to <- from\n"
              "deleted \"quoted name\"\nrenamed only-one\n");
    EXPECT_EQ(listed(parse_commit_show("h\0a\0d\0s\0\nA"s)->files), "");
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
    EXPECT_EQ(listed(parse_working_tree_status("MM m\0"
                                               "AM a\0"
                                               "AD ad\0"
                                               "RM new\0old\0"
                                               " D d\0"
                                               "DD dd\0"
                                               "UU u\0"
                                               "?? \"q u\"\0"
                                               "C  copy\0src\0"
                                               "M \0"
                                               "\xe6\x97\xa5 x\0"
                                               "R  no-source\0"s)),
              "modified m\nadded a\ndeleted ad\nrenamed new <- old\ndeleted d\ndeleted dd\n"
              "modified u\nuntracked \"q u\"\ncopied copy <- src\nrenamed no-source\n");
}

// Names git would quote, end in a blank or hold " -> " are listed as the files they are.
TEST(CommitDetailTest, ListedNamesAreTheRealFiles) {
    TempDir repo;
    sh("git init -q . && printf 1 > 'a -> b' && printf 2 > 'trailing ' && printf 3 > 'q\"old' && "
       "printf 4 > \"$(printf 'line\\nbreak')\" && git add . && git commit -q -m base && "
       "git mv 'q\"old' 'q\"new' && echo more >> 'trailing ' && git commit -q -am second",
       repo.path());
    auto commit = get_commit_detail(repo.str(), "HEAD");
    ASSERT_TRUE(commit);
    EXPECT_EQ(listed(commit->files), "renamed q\"new <- q\"old\nmodified trailing \n");
    EXPECT_EQ(listed(get_commit_detail(repo.str(), "HEAD~1")->files),
              "added a -> b\nadded line\nbreak\nadded q\"old\nadded trailing \n");

    sh("git mv 'a -> b' 'c -> d' && echo more >> 'trailing ' && printf 5 > ' lead' && "
       "printf 6 > '\"quoted\"'",
       repo.path());
    auto working = get_working_tree_diff(repo.str());
    ASSERT_TRUE(working);
    EXPECT_EQ(listed(working->files),
              "renamed c -> d <- a -> b\nmodified trailing \nuntracked  lead\n"
              "untracked \"quoted\"\n");
    for (const FileChange& file : working->files)
        EXPECT_TRUE(std::filesystem::exists(repo.path() / file.path)) << file.path;
}
