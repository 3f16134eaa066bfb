// What happens around one discard loses nothing: a path given twice, another program writing a
// target's file or running `git gc` while git restores, another discard of the same worktree,
// and the bookkeeping of what is put back (flags, reasons, folders). Git is held at its restore
// step by a `git` first on PATH that runs a script of the case just before the restore starts;
// a smudge filter acts while git writes a file; the mover seam acts right after an untracked row
// has been moved.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "git/discard/discard.h"
#include "git/discard/discard_outcome.h"
#include "git/worktree_snapshot.h"
#include "support/test_env.h"

using namespace ostrel::git;
using ostrel::testing::reply;
using ostrel::testing::sh;
using ostrel::testing::TempDir;
using ostrel::testing::Unfreeze;
namespace fs = std::filesystem;

namespace {

// A git that runs the script `hook` once, in `repo`, just before the first `git restore`, and is
// git otherwise.
class GitBeforeRestore {
  public:
    GitBeforeRestore(const fs::path& repo, const std::string& hook) {
        if (!hook.empty())
            ostrel::testing::write_file(dir_.path() / "hook",
                                        "cd '" + repo.string() + "'\n" + hook);
        const std::string dir = dir_.str();
        ostrel::testing::write_file(dir_.path() / "bin" / "git",
                                    "#!/bin/sh\ncase \" $* \" in *' restore '*)\n"
                                    "  if mv '" +
                                        dir + "/hook' '" + dir +
                                        "/running' 2>/dev/null;"
                                        " then sh '" +
                                        dir +
                                        "/running' >/dev/null 2>&1; fi;;\nesac\n"
                                        "exec /usr/bin/git \"$@\"\n");
        fs::permissions(dir_.path() / "bin" / "git", fs::perms::owner_all);
    }
    const fs::path& dir() const { return dir_.path(); }

  private:
    TempDir dir_;
    ostrel::testing::ScopedPath path_{(dir_.path() / "bin").string() + ":" +
                                      std::string(std::getenv("PATH"))};
};

// The index flags (skip-worktree, assume-unchanged) and whether every object is there.
std::string repository_state(const fs::path& repo) {
    return sh("git ls-files -v | grep -v '^H' || true", repo) +
           sh("git fsck --no-dangling --no-progress 2>&1 || true", repo);
}

// The names of the entries a discard kept in its set-aside folders, one a line.
std::string kept_names(const fs::path& repo) {
    return sh(
        "for d in .git/ostrel-discard/*/; do test -e \"$d/names\" || continue; "
        "tr '\\0' '\\n' < \"$d/names\" | while IFS=\"$(printf '\\t')\" read -r n name; do "
        "if [ -e \"$d$n\" ] || [ -L \"$d$n\" ]; then echo \"$name\"; fi; done; done",
        repo);
}

struct Case {
    const char* name;
    std::string setup;  // after a commit of a.txt and d/x.txt
    std::vector<DiscardFileTarget> targets;
    std::vector<std::string> succeeded;
    std::vector<std::pair<std::string, std::string>> failed;  // path, a part of its reason
    std::string changed;                                      // snapshot keys, one a line
    std::string before_restore = {};                          // run just before git's restore
    EntryMover move = move_worktree_entry;
    std::string kept = {};  // the names kept in a set-aside folder, one a line
};

// old.dat under a required filter whose smudge fails, committed.
const std::string kFailingDat =
    "echo '*.dat filter=bad' > .gitattributes && seq 1 50 > old.dat && git add . && "
    "git commit -q -m dat && git config filter.bad.clean cat && git config filter.bad.smudge false "
    "&& git config filter.bad.required true && ";

// big.slow under a filter that saves the file as an editor does while git writes it, edited.
const std::string kSavedWhileWritten =
    "echo '*.slow filter=slow' > .gitattributes && echo v1 > big.slow && git add . && "
    "git commit -q -m slow && git config filter.slow.clean cat && "
    "git config filter.slow.smudge 'echo SAVED > .saved && mv .saved big.slow; cat' && "
    "git config filter.slow.required true && echo EDIT >> big.slow";

// An untracked row's file written anew by its program right after the row was moved away.
ostrel::platform::Removal move_then_log(const std::string& root, const std::string& relative,
                                        const std::string& to) {
    ostrel::platform::Removal moved = move_worktree_entry(root, relative, to);
    std::ofstream(root + "/" + relative, std::ios::app) << "next line\n";
    return moved;
}

}  // namespace

TEST(DiscardNothingLostTest, WhatIsAroundADiscardLosesNothing) {
    const Case cases[] = {
        {"a path given three times is one target",
         kFailingDat + "echo WORK >> old.dat",
         {{"old.dat", false}, {"./old.dat", false}, {"old.dat/", false}},
         {},
         {{"old.dat", "smudge filter bad failed"},
          {"./old.dat", "smudge filter bad failed"},
          {"old.dat/", "smudge filter bad failed"}},
         ""},
        {"a file saved by another program while git writes it",
         kSavedWhileWritten,
         {{"big.slow", false}, {"a.txt", false}},
         {"a.txt"},
         {{"big.slow",
           "big.slow was written by another program during the discard and is left "
           "as it is; what was there before is kept in "}},
         "disk:big.slow\n",
         "",
         move_worktree_entry,
         "big.slow\n"},
        {"git gc while a staged rename's new path is out of the index",
         kFailingDat + "git mv old.dat new.dat && echo edit >> new.dat && git add new.dat",
         {{"new.dat", false}},
         {},
         {{"new.dat", "smudge filter bad failed"}},
         "",
         "git gc -q --prune=now"},
        {"a reason that names a path ending in another target's path",
         "mkdir frozen && echo f > frozen/x.txt && echo x > x.txt && git add . && "
         "git commit -q -m x && rm frozen/x.txt && echo edit >> x.txt && chattr +i frozen",
         {{"frozen/x.txt", false}, {"x.txt", false}},
         {"x.txt"},
         {{"frozen/x.txt", "unable to create file frozen/x.txt"}},
         "disk:x.txt\n"},
        {"a rename's new path marked skip-worktree",
         kFailingDat + "git mv old.dat new.dat && git update-index --skip-worktree new.dat",
         {{"new.dat", false}},
         {},
         {{"new.dat", "smudge filter bad failed"}},
         ""},
        {"a rename's new path marked assume-unchanged",
         kFailingDat + "git mv old.dat new.dat && git update-index --assume-unchanged new.dat",
         {{"new.dat", false}},
         {},
         {{"new.dat", "smudge filter bad failed"}},
         ""},
        {"an untracked log its program writes again right after it was moved",
         "echo old > app.log",
         {{"app.log", true}},
         {"app.log"},
         {},
         "disk:app.log\n",
         "",
         move_then_log},
        {"folders the discard emptied go, others stay",
         "mkdir -p logs/a logs/b keep empty && echo 1 > logs/a/1 && echo 2 > logs/a/2 && "
         "echo 3 > logs/b/3 && echo k > keep/1 && echo k > keep/2 && echo n > d/n",
         {{"logs/a/1", true},
          {"logs/a/2", true},
          {"logs/b/3", true},
          {"keep/1", true},
          {"d/n", true},
          {"empty/gone", true}},
         {"logs/a/1", "logs/a/2", "logs/b/3", "keep/1", "d/n", "empty/gone"},
         {},
         "disk:d/n\ndisk:keep/1\ndisk:logs\ndisk:logs/a\ndisk:logs/a/1\ndisk:logs/a/2\n"
         "disk:logs/b\ndisk:logs/b/3\n"},
    };
    for (const Case& c : cases) {
        TempDir repo;
        Unfreeze unfreeze{repo};
        sh("git init -q . && echo a > a.txt && mkdir d && echo x > d/x.txt && "
           "touch -d 2020-01-01 a.txt d/x.txt && git add . && git commit -q -m base && "
           "echo edit >> a.txt && " +
               c.setup,
           repo.path());
        const auto before = ostrel::testing::take_snapshot(repo.path());
        const std::string state_before = repository_state(repo.path());
        DiscardResult result;
        {
            const GitBeforeRestore git(repo.path(), c.before_restore);
            result = discard_working_tree_files(repo.str(), c.targets, c.move);
            EXPECT_FALSE(fs::exists(git.dir() / "hook")) << c.name << ": git ran no restore";
        }
        const auto after = ostrel::testing::take_snapshot(repo.path());

        ostrel::testing::expect_outcome(c.name, result, c.succeeded, c.failed);
        EXPECT_EQ(ostrel::testing::changed_keys(before, after), c.changed) << c.name;
        EXPECT_EQ(repository_state(repo.path()), state_before) << c.name;
        EXPECT_EQ(kept_names(repo.path()), c.kept) << c.name;
        EXPECT_EQ(sh("git for-each-ref", repo.path()),
                  sh("git for-each-ref refs/heads", repo.path()))
            << c.name;
    }
}

// What was saved while git wrote the file stays where the editor put it, and what the discard
// had moved away is kept, not deleted.
TEST(DiscardNothingLostTest, ASaveDuringTheDiscardAndTheEditBeforeItAreBothKept) {
    TempDir repo;
    sh("git init -q . && " + kSavedWhileWritten, repo.path());
    const DiscardResult result = discard_working_tree_files(repo.str(), {{"big.slow", false}});
    ASSERT_EQ(result.failed.size(), 1u) << reply(result);
    const std::string& reason = result.failed[0].error;
    const std::string kept_at = reason.substr(reason.find("is kept in ") + 11);
    EXPECT_EQ(sh("cat big.slow", repo.path()), "SAVED\n");
    EXPECT_EQ(sh("cat '" + kept_at.substr(0, kept_at.find('"')) + "'"), "v1\nEDIT\n");
}

// Two discards of one worktree do not interleave: a second one waits while the first runs, and
// fails, having changed nothing, when the first outlasts its wait.
TEST(DiscardNothingLostTest, ASecondDiscardWaitsForTheFirstOrFailsUnchanged) {
    const std::vector<DiscardFileTarget> targets = {{"a.txt", false}, {"zz.txt", false}};
    for (const bool first_ends_soon : {false, true}) {
        TempDir repo, signals;
        sh("git init -q . && echo a > a.txt && echo z > zz.txt && git add . && "
           "git commit -q -m base && echo edit >> a.txt && echo edit >> zz.txt",
           repo.path());
        const auto initial = ostrel::testing::take_snapshot(repo.path());
        const std::string held = (signals.path() / "held").string();
        const std::string release = (signals.path() / "release").string();
        const GitBeforeRestore git(repo.path(), "touch '" + held + "'; while [ ! -e '" + release +
                                                    "' ]; do sleep 0.05; done");
        DiscardResult first;
        std::thread first_run([&] { first = discard_working_tree_files(repo.str(), targets); });
        for (int i = 0; i < 1200 && !fs::exists(held); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(fs::exists(held));
        std::thread releaser;
        if (first_ends_soon) {
            releaser = std::thread([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                ostrel::testing::write_file(release, "");
            });
        }
        // Taken while the first is held; a first that ends soon changes the worktree meanwhile.
        const auto before = first_ends_soon ? ostrel::testing::WorktreeSnapshot{}
                                            : ostrel::testing::take_snapshot(repo.path());
        const DiscardResult second = discard_working_tree_files(repo.str(), targets);
        if (!first_ends_soon) {
            EXPECT_EQ(
                ostrel::testing::changed_keys(before, ostrel::testing::take_snapshot(repo.path())),
                "");
            const std::string busy =
                "Not discarded: another discard of this worktree is "
                "running; try again when it has ended";
            EXPECT_EQ(reply(second), "succeeded:\nfailed a.txt: ExecError { message: \"" + busy +
                                         "\", stderr: \"\" }\nfailed zz.txt: ExecError { "
                                         "message: \"" +
                                         busy + "\", stderr: \"\" }");
            ostrel::testing::write_file(release, "");
        } else {
            EXPECT_EQ(reply(second), "succeeded: a.txt zz.txt");
        }
        if (releaser.joinable())
            releaser.join();
        first_run.join();
        EXPECT_EQ(reply(first), "succeeded: a.txt zz.txt");
        EXPECT_EQ(
            ostrel::testing::changed_keys(initial, ostrel::testing::take_snapshot(repo.path())),
            "disk:a.txt\ndisk:zz.txt\n");
    }
}
