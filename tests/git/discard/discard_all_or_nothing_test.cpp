// Each target of a discard is all or nothing, whatever git or the file system does halfway: a
// target reported failed left its files, folders and index entries as they were; one reported
// succeeded holds the commit's version (or, newly added, is gone). Faults are made with what a
// root CI run can do: `chattr +i` on a file or folder (it may then not be renamed, unlinked or
// written in), a required filter whose program is missing, and a git run under a file-size
// limit (a write that fails halfway, as on a full disk).
#include <gtest/gtest.h>

#include "git/discard/discard.h"
#include "git/discard/discard_outcome.h"
#include "git/worktree_snapshot.h"
#include "support/test_env.h"

using namespace ostrel::git;
using ostrel::testing::reply;
using ostrel::testing::sh;
using ostrel::testing::TempDir;
using ostrel::testing::Unfreeze;

namespace {

// A git whose writes stop at 150 KiB with an error, as on a disk that fills up.
class SmallDiskGit {
  public:
    SmallDiskGit() {
        ostrel::testing::write_file(dir_.path() / "bin" / "git",
                                    "#!/bin/sh\ntrap '' XFSZ\nulimit -f 300\nexec /usr/bin/git "
                                    "\"$@\"\n");
        std::filesystem::permissions(dir_.path() / "bin" / "git",
                                     std::filesystem::perms::owner_all);
    }

  private:
    TempDir dir_;
    ostrel::testing::ScopedPath path_{(dir_.path() / "bin").string() + ":" +
                                      std::string(std::getenv("PATH"))};
};

struct Case {
    const char* name;
    std::string setup;  // after a commit of a.bin, b.txt, d/x, d/y and big.bin
    std::vector<DiscardFileTarget> targets;
    std::vector<std::string> succeeded;
    std::vector<std::pair<std::string, std::string>> failed;  // path, a part of its reason
    std::string changed;  // the snapshot keys that change, one a line
    bool small_disk = false;
    std::string left_aside = {};  // the rows whose set-aside copy could not be deleted, one a line
};

const std::string kEdits = "echo edit >> a.bin && echo edit >> b.txt && ";

// A required filter for *.bin run by `program`, then a.bin and b.txt edited.
std::string required_lfs(const std::string& program) {
    return "git config filter.lfs.process '" + program +
           "' && git config filter.lfs.required true && "
           "echo '*.bin filter=lfs' > .git/info/attributes && " +
           kEdits + "true";
}

}  // namespace

TEST(DiscardAllOrNothingTest, AFailedTargetChangedNothingAndASucceededOneIsDone) {
    const Case cases[] = {
        {"a required filter that cannot run",
         required_lfs("git-lfs filter-process"),
         {{"a.bin", false}, {"b.txt", false}},
         {"b.txt"},
         // Git words it two ways, as the filter's end of the pipe closes early or late: the
         // shell's "git-lfs: not found", or "a.bin: smudge filter lfs failed".
         {{"a.bin", "a.bin: smudge filter lfs failed"}},
         "disk:b.txt\n"},
        {"a required filter program that ends before it answers (git names no path then)",
         required_lfs("read x; exit 1"),
         {{"a.bin", false}, {"b.txt", false}},
         {"b.txt"},
         {{"a.bin", "a.bin: smudge filter lfs failed"}},
         "disk:b.txt\n"},
        {"a required smudge filter that fails",
         "git config filter.x.smudge false && git config filter.x.required true && "
         "echo 'a.bin filter=x' > .git/info/attributes && " +
             kEdits + "true",
         {{"a.bin", false}, {"b.txt", false}},
         {"b.txt"},
         {{"a.bin", "smudge filter x failed"}},
         "disk:b.txt\n"},
        {"a staged and further edited file that may not be unlinked",
         "echo staged >> d/x && git add d/x && echo more >> d/x && chattr +i d/x",
         {{"d/x", false}},
         {},
         {{"d/x", "cannot set d/x aside: Operation not permitted"}},
         ""},
        {"a rename with edits whose old path cannot be written back",
         "git mv d/x x2 && echo edited >> x2 && echo edit >> b.txt && chattr +i d",
         {{"x2", false}, {"b.txt", false}},
         {"b.txt"},
         {{"x2", "unable to create file d/x"}},
         "disk:b.txt\n"},
        {"a disk that fills up halfway through a write",
         "echo edit >> big.bin && echo edit >> b.txt",
         {{"big.bin", false}, {"b.txt", false}},
         {"b.txt"},
         {{"big.bin", "unable to write file big.bin"}},
         "disk:b.txt\n",
         true},
        {"newly added files in private and setgid folders",
         "mkdir private && chmod 0700 private && echo n > private/n && mkdir -p g/h && "
         "chmod 2775 g && chmod 0750 g/h && echo n > g/h/n && git add private/n g/h/n",
         {{"private/n", false}, {"g/h/n", false}},
         {"private/n", "g/h/n"},
         {},
         "disk:g/h/n\ndisk:private/n\nindex:g/h/n\nindex:private/n\n"},
        {"an added file that may not be deleted",
         "mkdir e && echo n > e/n && git add e/n && chattr +i e",
         {{"e/n", false}},
         {},
         {{"e/n", "cannot set e/n aside: Operation not permitted"}},
         ""},
        {"a file git lists as changed right after writing it (eol)",
         "printf 'crlf\\r\\n' > c.txt && git add c.txt && git commit -q -m crlf && "
         "echo '*.txt text eol=lf' > .gitattributes && git add .gitattributes && "
         "git commit -q -m eol && echo edit >> c.txt",
         {{"c.txt", false}},
         {"c.txt"},
         {},
         "disk:c.txt\n"},
        {"a smudge that clean does not undo, beside a write that fails",
         "git config filter.upper.smudge 'tr a-z A-Z' && git config filter.upper.clean cat && "
         "echo 'b.txt filter=upper' > .git/info/attributes && echo edit >> b.txt && "
         "rm d/y && chattr +i d",
         {{"b.txt", false}, {"d/y", false}},
         {"b.txt"},
         {{"d/y", "unable to create file d/y"}},
         "disk:b.txt\n"},
        // In the immutable folder u, a delete in place would empty the first of its folders
        // before failing to remove it.
        {"an untracked folder that may not be changed",
         "mkdir -p u/s u/t && echo 3 > u/s/3 && echo 1 > u/t/1 && echo edit >> b.txt && "
         "chattr +i u",
         {{"u/", true}, {"b.txt", false}},
         {"b.txt"},
         {{"u/", "Operation not permitted"}},
         "disk:b.txt\n"},
        {"an untracked file in a folder that may not be changed",
         "echo n > d/n && chattr +i d",
         {{"d/n", true}},
         {},
         {{"d/n", "Operation not permitted"}},
         ""},
        // The row leaves the worktree whole; what could not be deleted stays in the set-aside
        // folder, where the user can find it.
        {"an untracked folder holding a file that may not be deleted",
         "mkdir -p u/s && echo 3 > u/s/3 && echo 1 > u/1 && echo 2 > u/2 && chattr +i u/2 && "
         "ln -s ../a.bin u/link",
         {{"u/", true}},
         {"u/"},
         {},
         "disk:u\ndisk:u/1\ndisk:u/2\ndisk:u/link\ndisk:u/s\ndisk:u/s/3\n",
         false,
         "u\n"},
    };
    for (const Case& c : cases) {
        TempDir repo;
        Unfreeze unfreeze{repo};
        sh("git init -q . && echo a > a.bin && echo b > b.txt && mkdir d && echo x > d/x && "
           "echo y > d/y && head -c 400000 /dev/zero | tr '\\0' z > big.bin && "
           // Older than the index: no file is racily clean, which would make git run filters.
           "touch -d 2020-01-01 a.bin b.txt d/x d/y big.bin && git add . && "
           "git commit -q -m base && " +
               c.setup,
           repo.path());
        const auto before = ostrel::testing::take_snapshot(repo.path());
        DiscardResult result;
        {
            std::optional<SmallDiskGit> small_disk;
            if (c.small_disk)
                small_disk.emplace();
            result = discard_working_tree_files(repo.str(), c.targets);
        }
        const auto after = ostrel::testing::take_snapshot(repo.path());

        ostrel::testing::expect_outcome(c.name, result, c.succeeded, c.failed);
        EXPECT_EQ(ostrel::testing::changed_keys(before, after), c.changed) << c.name;
        for (const std::string& path : c.succeeded) {
            if (after.contains("disk:" + path))  // restored: the commit's file as git writes it
                sh("git cat-file --filters 'HEAD:" + path + "' | cmp - '" + path + "'",
                   repo.path());
        }
        EXPECT_EQ(sh("cat .git/ostrel-discard/*/names 2>/dev/null | tr '\\0' '\\n' | cut -f2",
                     repo.path()),
                  c.left_aside)
            << c.name;
        if (c.left_aside.empty()) {
            EXPECT_EQ(sh("ls .git/ostrel-discard 2>/dev/null || true", repo.path()), "") << c.name;
        }
    }
}

// Before the first commit a newly added file is taken out of the index and deleted.
TEST(DiscardAllOrNothingTest, ANewlyAddedFileIsDroppedOnAnUnbornBranch) {
    TempDir repo;
    sh("git init -q . && echo a > a && mkdir f && echo k > f/keep && git add a f/keep",
       repo.path());
    const auto before = ostrel::testing::take_snapshot(repo.path());
    const DiscardResult result = discard_working_tree_files(repo.str(), {{"a", false}});
    EXPECT_EQ(reply(result), "succeeded: a");
    EXPECT_EQ(ostrel::testing::changed_keys(before, ostrel::testing::take_snapshot(repo.path())),
              "disk:a\nindex:a\n");
}
