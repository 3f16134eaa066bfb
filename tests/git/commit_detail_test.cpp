/*
 * Tests get_commit_detail and get_working_tree_diff on real repositories, and parse_commit_show
 * and parse_working_tree_status on hand-built NUL-separated text, comparing file lists through
 * listed. The parser input is header fields followed by status and path entries, each ending in
 * NUL. The tests pin how status letters map to added, modified, deleted, renamed, copied and
 * untracked, and how rename and copy sources become old_path. They also check that malformed or
 * truncated entries are skipped and that listed paths are the real file names. Revisions must be
 * peeled to their commit, or refused by the type of the object they name.
 */
#include "git/commit_detail.h"

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "git/text.h"
#include "support/test_env.h"

using namespace ostrel::git;
using ostrel::testing::sh;
using ostrel::testing::TempDir;
using namespace std::string_literals;

namespace {

// Writes one line per file: status, path and, when present, " <- " and the old path. Whole lists
// can then be compared as one string.
std::string listed(const std::vector<FileChange>& files) {
    std::string out;
    for (const auto& f : files)
        out += f.status + " " + f.path + (f.old_path ? " <- " + *f.old_path : "") + "\n";
    return out;
}

}  // namespace

TEST(CommitDetailTest, CommitFilesByStatus) {
    TempDir repo;
    // diff.renames copies lets git detect copy.txt as a copy of source.txt. The name holding
    // quotes and the Japanese name are ones git quotes in its normal output, so they check that
    // unquoted names are read.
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
    // The blanks given around the message at commit time are trimmed.
    EXPECT_EQ(detail->message, "several changes");
    EXPECT_EQ(detail->author, "Test Author");
    EXPECT_EQ(detail->date, "2024-01-02 03:04:05");
    // Files come out in byte order of their paths, whatever their status.
    EXPECT_EQ(listed(detail->files),
              "added added \"q\".txt\n"  // git quotes this name; the real one is listed
              "copied copy.txt <- source.txt\n"
              "deleted gone.txt\n"
              "renamed renamed.txt <- moved.txt\n"
              "modified source.txt\n"
              "added 日本語.txt\n");
    // Index 3 is the rename, and to_json writes old_path after status.
    EXPECT_EQ(to_json(detail->files[3]).dump(),
              R"({"path":"renamed.txt","status":"renamed","old_path":"moved.txt"})");
    // git itself scored this a full rename (R100), so the entry above is git's rename and not a
    // delete plus an add.
    EXPECT_EQ(sh("git show --name-status --format= HEAD -- renamed.txt moved.txt", repo.path()),
              "R100\tmoved.txt\trenamed.txt\n");

    sh("git commit -q --allow-empty -m empty", repo.path());
    // An empty commit has no files and an empty diff, and to_json writes the fields in this fixed
    // order.
    EXPECT_EQ(to_json(*get_commit_detail(repo.str(), "HEAD")).dump(),
              R"({"hash":")" + trim(sh("git rev-parse HEAD", repo.path())) +
                  R"(","message":"empty","author":"Test Author","date":"2024-01-02 03:04:05",)"
                  R"("files":[],"diff":""})");
}

TEST(CommitDetailTest, RefusalsAndFailures) {
    TempDir repo;
    sh("git init -q . && git commit -q --allow-empty -m one", repo.path());
    // A revision starting with '-' is refused before git runs, so it cannot act as an option such
    // as --output.
    auto dashed = get_commit_detail(repo.str(), "--output=/tmp/x");
    ASSERT_FALSE(dashed);
    EXPECT_EQ(fmt_git_error(dashed.error()),
              R"(ExecError { message: "Commit hash cannot start with '-'", stderr: "" })");

    auto unknown = get_commit_detail(repo.str(), "nosuchrev");
    ASSERT_FALSE(unknown);
    EXPECT_EQ(std::get<ExecError>(unknown.error()).message, "Command git failed");
    EXPECT_NE(std::get<ExecError>(unknown.error()).stderr_text.find("nosuchrev"),
              std::string::npos);

    // Three header fields and no message: parsing fails with "Invalid output".
    EXPECT_EQ(fmt_git_error(parse_commit_show("h\0a\0d"s).error()),
              R"(ExecError { message: "Invalid output", stderr: "" })");
    // Empty output fails too.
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
    // T, U and lowercase m all list as modified. C takes two paths, the lone blank field is
    // skipped, and the quoted name is kept as given. R75, with only one path left, becomes a
    // rename without old_path.
    EXPECT_EQ(listed(detail->files),
              "modified link\nmodified conflict\nmodified lower\ncopied to <- from\n"
              "deleted \"quoted name\"\nrenamed only-one\n");
    // A status with no path after it adds nothing.
    EXPECT_EQ(listed(parse_commit_show("h\0a\0d\0s\0\nA"s)->files), "");
}

TEST(CommitDetailTest, WorkingTreeChanges) {
    TempDir repo;
    sh("git init -q . && mkdir src && echo a > src/a.txt && echo r > old.txt && "
       "git add . && git commit -q -m base && echo changed >> src/a.txt",
       repo.path());
    // Only an unstaged change: the first line starts with a blank status column.
    EXPECT_EQ(listed(get_working_tree_diff(repo.str())->files), "modified src/a.txt\n");

    // Stages a rename and adds untracked files, some in nested new directories.
    sh("git mv old.txt new.txt && mkdir -p fresh/deep && touch fresh/1 fresh/2 fresh/deep/3 "
       "日本.txt",
       repo.path());
    auto detail = get_working_tree_diff(repo.str());
    ASSERT_TRUE(detail);
    // Untracked files in new directories are listed one by one rather than as the directory, and
    // they come after the tracked changes.
    EXPECT_EQ(listed(detail->files),
              "renamed new.txt <- old.txt\n"
              "modified src/a.txt\n"
              "untracked fresh/1\n"
              "untracked fresh/2\n"
              "untracked fresh/deep/3\n"
              "untracked 日本.txt\n");

    // A clean tree still gives a detail, with placeholder hash, message, author and date and no
    // files.
    sh("git reset -q --hard && git clean -qfd", repo.path());
    EXPECT_EQ(to_json(*get_working_tree_diff(repo.str())).dump(),
              R"({"hash":"WORKING_TREE","message":"Uncommitted Changes","author":"You",)"
              R"("date":"Now","files":[],"diff":""})");

    // A directory that is not a repository gives git's failure.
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
    // The names hold " -> ", a trailing blank, a double quote and a newline.
    sh("git init -q . && printf 1 > 'a -> b' && printf 2 > 'trailing ' && printf 3 > 'q\"old' && "
       "printf 4 > \"$(printf 'line\\nbreak')\" && git add . && git commit -q -m base && "
       "git mv 'q\"old' 'q\"new' && echo more >> 'trailing ' && git commit -q -am second",
       repo.path());
    auto commit = get_commit_detail(repo.str(), "HEAD");
    ASSERT_TRUE(commit);
    // The quote character stays in both rename names, and the trailing blank stays on the path.
    EXPECT_EQ(listed(commit->files), "renamed q\"new <- q\"old\nmodified trailing \n");
    // The name with a newline is listed with its real newline, which is why the expected text
    // breaks there.
    EXPECT_EQ(listed(get_commit_detail(repo.str(), "HEAD~1")->files),
              "added a -> b\nadded line\nbreak\nadded q\"old\nadded trailing \n");

    sh("git mv 'a -> b' 'c -> d' && echo more >> 'trailing ' && printf 5 > ' lead' && "
       "printf 6 > '\"quoted\"'",
       repo.path());
    auto working = get_working_tree_diff(repo.str());
    ASSERT_TRUE(working);
    // The rename is read from separate fields rather than by splitting on " -> ", so both names
    // keep their arrow. The leading blank of " lead" is kept.
    EXPECT_EQ(listed(working->files),
              "renamed c -> d <- a -> b\nmodified trailing \nuntracked  lead\n"
              "untracked \"quoted\"\n");
    // Every listed path exists on disk, so no name was altered by quoting or trimming.
    for (const FileChange& file : working->files)
        EXPECT_TRUE(std::filesystem::exists(repo.path() / file.path)) << file.path;
}

// A merge's combined list: a status letter for each parent, each parent's path, then the merge's.
TEST(CommitDetailTest, MergesListOnePathForEachParentAndTheMerge) {
    // The arguments must ask git for every parent's path, and must peel the revision to a commit
    // with ^{commit} as the second-to-last argument.
    const std::vector<std::string> args = commit_show_args("m");
    EXPECT_NE(std::find(args.begin(), args.end(), "--combined-all-paths"), args.end());
    EXPECT_EQ(args[args.size() - 2], "m^{commit}");
    // The number of status letters sets how many parent paths follow before the merge's path. Only
    // the first letter decides the entry, with the first parent's path as old_path for a rename or
    // copy; "MR" therefore lists as modified. A status with a score, such as R075, is one parent's
    // entry with two paths.
    const struct {
        std::string name;
        std::string list;
        std::string files;
    } cases[] = {
        {"a rename from the first parent, then a file changed on both sides",
         "RM\0a.txt\0b.txt\0b.txt\0MM\0c.txt\0c.txt\0c.txt\0"s,
         "renamed b.txt <- a.txt\nmodified c.txt\n"},
        {"a rename from the second parent only", "MR\0b.txt\0a.txt\0b.txt\0A\0new\0"s,
         "modified b.txt\nadded new\n"},
        {"a copy in an octopus merge", "CMM\0src\0dst\0dst\0dst\0D\0gone\0"s,
         "copied dst <- src\ndeleted gone\n"},
        {"a single status with its score still takes two paths", "R075\0from\0to\0MM\0x\0x\0x\0"s,
         "renamed to <- from\nmodified x\n"},
        {"an entry cut short ends the list", "MM\0x\0x\0x\0RM\0a\0b\0"s, "modified x\n"},
    };
    for (const auto& c : cases) {
        // A four-field header is put before each list so that only the entries differ.
        auto detail = parse_commit_show("h\0a\0d\0s\0\n"s + c.list);
        ASSERT_TRUE(detail) << c.name;
        EXPECT_EQ(listed(detail->files), c.files) << c.name;
    }

    TempDir repo;
    // side renames a.txt to b.txt and both branches edit different lines, so the merge completes
    // without conflict.
    sh("git init -q . && seq 1 50 > a.txt && seq 1 20 > c.txt && git add . && "
       "git commit -q -m base && git switch -q -c side && git mv a.txt b.txt && "
       "sed -i 50s/.*/side/ b.txt && sed -i 20s/.*/side/ c.txt && git commit -q -am side && "
       "git switch -q main && sed -i 1s/.*/main/ a.txt && sed -i 1s/.*/main/ c.txt && "
       "git commit -q -am main && git merge -q side -m merge",
       repo.path());
    // git's plain output shows only the merge's paths. The parsed list must still recover a.txt as
    // the rename's source.
    ASSERT_EQ(sh("git show --name-status --format= HEAD", repo.path()), "RM\tb.txt\nMM\tc.txt\n");
    auto merge = get_commit_detail(repo.str(), "HEAD");
    ASSERT_TRUE(merge);
    EXPECT_EQ(listed(merge->files), "renamed b.txt <- a.txt\nmodified c.txt\n");
}

// A revision is shown as its commit: an annotated tag's, never the tag's own text; a tree or a
// blob is refused by name.
TEST(CommitDetailTest, RevisionsArePeeledToTheirCommit) {
    TempDir repo;
    // v1 is an annotated tag on the commit, and v-tree is an annotated tag on the commit's tree.
    sh("git init -q . && echo x > f.txt && git add . && git commit -q -m one && "
       "git tag -a v1 -m 'the tag message' && git tag -a v-tree -m t HEAD^{tree}",
       repo.path());
    const std::string commit = trim(sh("git rev-parse HEAD", repo.path()));
    // A tag name, a tags/ reference, a short hash and a peel suffix all name the same commit.
    const std::vector<std::string> peeled = {"v1", "tags/v1", commit.substr(0, 7), "v1^{}"};
    for (const std::string& revision : peeled) {
        auto detail = get_commit_detail(repo.str(), revision);
        ASSERT_TRUE(detail) << revision;
        EXPECT_EQ(detail->hash, commit) << revision;
        // The message is the commit's, never "the tag message".
        EXPECT_EQ(detail->message, "one") << revision;
        EXPECT_EQ(listed(detail->files), "added f.txt\n") << revision;
    }
    const struct {
        std::string revision;
        std::string message;
    } refused[] = {
        {"HEAD^{tree}", "HEAD^{tree} is a tree, not a commit"},
        {"HEAD:f.txt", "HEAD:f.txt is a blob, not a commit"},
        {"v-tree", "v-tree is a tag, not a commit"},
    };
    for (const auto& r : refused) {
        auto detail = get_commit_detail(repo.str(), r.revision);
        ASSERT_FALSE(detail) << r.revision;
        // The message repeats the revision as written and names its object type. For v-tree that
        // type is tag, not the tree the tag points to.
        EXPECT_EQ(std::get<ExecError>(detail.error()).message, r.message);
    }
    auto unknown = get_commit_detail(repo.str(), "nosuchrev");
    ASSERT_FALSE(unknown);
    EXPECT_EQ(std::get<ExecError>(unknown.error()).message, "Command git failed");
}
