// Discarding on repository states where a target's footprint reaches beyond what it names: the
// reply, and every file, link, folder and index entry before and after.
#include <gtest/gtest.h>

#include "git/discard/discard.h"
#include "git/worktree_snapshot.h"
#include "support/test_env.h"

using namespace ostrel::git;
using ostrel::testing::changed_keys;
using ostrel::testing::sh;
using ostrel::testing::take_snapshot;
using ostrel::testing::TempDir;

namespace {

// One scenario run on a fresh repository: a setup script, the rows handed to the discard, and what
// the reply and the before/after snapshots must show.
struct Case {
    const char* name;
    std::string setup;  // run in the worktree after the base commit
    std::vector<DiscardFileTarget> targets;
    // Compared as a whole vector, so order counts and a path may appear twice, as in the twin case
    // where "a.txt" is both a tracked and an untracked row.
    std::vector<std::string> succeeded;
    std::string failures;  // "path => message" a line, the message without its ExecError frame
    std::string changes;   // the snapshot keys that change, sorted, one a line
    // Appended to repo.str() with no separator, so a value must begin with "/".
    std::string subfolder = "";  // discard from this folder instead of the top
};

// Renders result.failed in reply order, one "path => message" line each, so a case compares every
// failure with a single string; an empty failed list gives "".
std::string failures(const DiscardResult& result) {
    std::string out;
    const std::string frame = "ExecError { message: \"";
    for (const DiscardFailure& failure : result.failed) {
        std::string error = failure.error;
        if (error.starts_with(frame))
            error = error.substr(frame.size(), error.find('"', frame.size()) - frame.size());
        out += failure.path + " => " + error + "\n";
    }
    return out;
}

// Both branches add c.txt; the merge stops on the conflict and the user merges by hand.
const std::string add_add_conflict =
    "git checkout -q -b theirs && echo theirs > c.txt && git add c.txt && git commit -q -m t && "
    "git checkout -q - && echo ours > c.txt && git add c.txt && git commit -q -m o && "
    "! git merge -q theirs >/dev/null 2>&1 && echo 'hand merge' > c.txt";

// Cases whose row alone is refused expect no changes at all: a refused row must leave the blocking
// file and everything else untouched. Their paired "both rows" cases show that naming the blocking
// path as well lets both rows succeed.
const Case kCases[] = {
    {"a folder replaced by the user's file, the deleted row alone",
     "rm -r d && echo 'my notes' > d",
     {{"d/x.txt", false}},
     {},
     "d/x.txt => Not restored: an untracked file is in the way: d\n",
     ""},
    {"a folder replaced by the user's file, both rows",
     "rm -r d && echo 'my notes' > d",
     {{"d/x.txt", false}, {"d", true}},
     {"d/x.txt", "d"},
     "",
     "disk:d\ndisk:d/x.txt\n"},
    {"a staged deletion of the folder, the user's file in its place",
     "git rm -q -r d && echo 'my notes' > d",
     {{"d/x.txt", false}},
     {},
     "d/x.txt => Not restored: an untracked file is in the way: d\n",
     ""},
    {"a rename out of the folder, the user's file in its place",
     "git mv d/x.txt y.txt && rmdir d && echo 'my notes' > d",
     {{"y.txt", false}},
     {},
     "y.txt => Not restored: an untracked file is in the way: d\n",
     ""},
    {"an ignored file where a parent folder belongs",
     "rm -r k.log && echo 'my log' > k.log",
     {{"k.log/x.txt", false}},
     {},
     "k.log/x.txt => Not restored: an ignored file is in the way: k.log\n",
     ""},
    {"an ignored folder where the file belongs",
     "rm b.log && mkdir b.log && echo built > b.log/out.txt",
     {{"b.log", false}},
     {},
     "b.log => Not restored: an ignored file is in the way: b.log/out.txt\n",
     ""},
    {"a deleted file whose place holds a staged new file, the deleted row alone",
     "git rm -q a.txt && mkdir a.txt && echo in > a.txt/inner.txt && git add a.txt/inner.txt",
     {{"a.txt", false}},
     {},
     "a.txt => Not restored: a file git tracks is in the way: a.txt/inner.txt\n",
     ""},
    {"a deleted file whose place holds a staged new file, both rows",
     "git rm -q a.txt && mkdir a.txt && echo in > a.txt/inner.txt && git add a.txt/inner.txt",
     {{"a.txt", false}, {"a.txt/inner.txt", false}},
     {"a.txt", "a.txt/inner.txt"},
     "",
     "disk:a.txt\ndisk:a.txt/inner.txt\nindex:a.txt\nindex:a.txt/inner.txt\n"},
    {"an added file replaced by a folder of the user's",
     "echo n > n && git add n && rm n && mkdir n && echo w > n/w && echo l > n/w.log",
     {{"n", false}},
     {},
     "n => Not deleted: an untracked file is in the way: n/w\n",
     ""},
    {"an added file with edits while another git holds the index lock",
     "echo n > n.txt && git add n.txt && echo more >> n.txt && touch .git/index.lock",
     {{"n.txt", false}, {"a.txt", false}},
     {},
     "a.txt => Command git failed\nn.txt => Command git failed\n",
     ""},
    {"an add/add conflict with the user's hand merge",
     add_add_conflict,
     {{"c.txt", false}},
     {},
     "c.txt => Not discarded: c.txt has a merge conflict; resolve or abort the merge with git\n",
     ""},
    {"a listed untracked file that became a folder of new files",
     "echo u > u && rm u && mkdir u && echo 1 > u/one && echo 2 > u/two",
     {{"u", true}},
     {},
     "u => Not deleted: u has become a folder\n",
     ""},
    {"a staged deletion beside an untracked twin, the deleted row alone",
     "git rm -q --cached a.txt && echo mine > a.txt",
     {{"a.txt", false}},
     {},
     "a.txt => Not restored: an untracked file is in the way: a.txt\n",
     ""},
    {"a staged deletion beside an untracked twin, both rows",
     "git rm -q --cached a.txt && echo mine > a.txt",
     {{"a.txt", false}, {"a.txt", true}},
     {"a.txt", "a.txt"},
     "",
     "disk:a.txt\nindex:a.txt\n"},
    {"a rename with edits",
     "git mv a.txt b.txt && echo edit >> b.txt",
     {{"b.txt", false}},
     {"b.txt"},
     "",
     "disk:a.txt\ndisk:b.txt\nindex:a.txt\nindex:b.txt\n"},
    {"an untracked folder row holding an ignored file",
     "mkdir fresh && echo f > fresh/f.txt && echo l > fresh/build.log",
     {{"fresh/", true}},
     {},
     "fresh/ => Not deleted: an ignored file is in the way: fresh/build.log\n",
     ""},
};

}  // namespace

TEST(DiscardFootprintTest, ATargetChangesOnlyWhatTheRowsNameOrNothing) {
    for (const Case& c : kCases) {
        TempDir repo;
        // The base commit holds a.txt, d/x.txt, k.log/x.txt and b.log. The two .log paths need
        // `git add -f` because .gitignore ignores *.log. As a result, anything the setup puts in
        // their place is ignored, which the "ignored file is in the way" cases rely on.
        sh("git init -q . && printf '*.log\\n' > .gitignore && echo a > a.txt && mkdir d && "
           "echo x > d/x.txt && mkdir k.log && echo k > k.log/x.txt && echo b > b.log && "
           "git add . && git add -f k.log b.log && git commit -q -m base && " +
               c.setup,
           repo.path());
        // Taken after the setup, so only what the discard itself does shows up in the compared
        // keys.
        const auto before = take_snapshot(repo.path());
        const DiscardResult result =
            discard_working_tree_files(repo.str() + c.subfolder, c.targets);
        EXPECT_EQ(result.succeeded, c.succeeded) << c.name;
        EXPECT_EQ(failures(result), c.failures) << c.name;
        // The keys cover disk and index entries. An expected "" means the discard touched neither,
        // even where the reply reports a failure.
        EXPECT_EQ(changed_keys(before, take_snapshot(repo.path())), c.changes) << c.name;
    }
}

// Paths are listed from the top of the worktree: from a folder below it, the same names would
// reach other files.
TEST(DiscardFootprintTest, AFolderBelowTheTopOfTheWorktreeIsRefused) {
    TempDir repo;
    // Both d/u and d/d/u are untracked, and both x.txt files are edited. Read from d, the row
    // names "d/x.txt" and "d/u" would therefore land on d/d/x.txt and d/d/u, which are real files
    // the user did not pick.
    sh("git init -q . && mkdir -p d/d && echo x > d/x.txt && echo deep > d/d/x.txt && "
       "git add . && git commit -q -m base && echo edit >> d/x.txt && echo edit >> d/d/x.txt && "
       "echo u > d/u && echo deeper > d/d/u",
       repo.path());
    const auto before = take_snapshot(repo.path());
    const std::string folder = repo.str() + "/d";
    // The folder is passed as an absolute path below the worktree's top, rather than as the top
    // itself.
    const DiscardResult result =
        discard_working_tree_files(folder, {{"d/x.txt", false}, {"d/u", true}});
    EXPECT_TRUE(result.succeeded.empty());
    // The refusal quotes the folder exactly as passed, and every row gets the same message.
    const std::string refusal = "Not discarded: " + folder + " is not the top folder of a worktree";
    EXPECT_EQ(failures(result), "d/x.txt => " + refusal + "\nd/u => " + refusal + "\n");
    // Nothing on disk or in the index changed, including the files the misread names would have
    // reached.
    EXPECT_EQ(changed_keys(before, take_snapshot(repo.path())), "");
}
