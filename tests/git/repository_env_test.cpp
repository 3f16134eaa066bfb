// Every command names its repository by path: variables in the program's own environment that
// point git at another repository must not turn a run there.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "git/branch_ops.h"
#include "git/discard/discard.h"
#include "git/repo_config.h"
#include "git/worktree_create.h"
#include "git/worktrees.h"
#include "support/test_env.h"

using namespace ostrel::git;
using ostrel::testing::sh;
using ostrel::testing::TempDir;
namespace fs = std::filesystem;

namespace {

// Every file below `root`, `.git` included, with its content and mode.
std::map<std::string, std::string> tree_bytes(const fs::path& root) {
    // Keys are paths relative to root, so two readings of the same tree compare entry by entry.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // Only regular files are read; folders take part only through the files inside them.
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        // The mode is put before the content, so a permission change counts as a change too.
        files[fs::relative(entry.path(), root).string()] =
            std::to_string(static_cast<int>(entry.status().permissions())) + ":" + content.str();
    }
    return files;
}

// The files added, gone or changed between two readings, one a line.
std::string changed_files(const std::map<std::string, std::string>& before,
                          const std::map<std::string, std::string>& after) {
    // The first loop reports names removed or changed and the second names added; each loop is in
    // map order, and an empty result means the two readings are equal.
    std::string changed;
    for (const auto& [name, bytes] : before) {
        const auto now = after.find(name);
        if (now == after.end() || now->second != bytes)
            changed += name + "\n";
    }
    for (const auto& [name, bytes] : after) {
        if (!before.count(name))
            changed += name + "\n";
    }
    return changed;
}

// Sets a variable for the lifetime of the object.
class ScopedVariable {
  public:
    ScopedVariable(std::string name, const std::string& value) : name_(std::move(name)) {
        // The last argument 1 overwrites any existing value; the destructor removes the name
        // altogether.
        setenv(name_.c_str(), value.c_str(), 1);
    }
    ~ScopedVariable() { unsetenv(name_.c_str()); }

  private:
    std::string name_;
};

// Two repositories, "named" (the one each command is given) and "other", each with a committed
// f.txt holding its own name and a branch "side"; the ghq stand-in's root is the folder.
struct TwoRepositories {
    TempDir dir;
    // dir is declared first, so it is built before named and other are made from its path.
    std::string named = dir.str() + "/named", other = dir.str() + "/other";
    TwoRepositories() {
        for (const char* name : {"named", "other"}) {
            // Each f.txt holds its repository's own name, so a write into the wrong repository
            // shows in its bytes.
            sh(std::string("git init -q ") + name + " && cd " + name + " && echo " + name +
                   " > f.txt && git add f.txt && git commit -q -m " + name + " && git branch side",
               dir.path());
        }
        setenv("GHQ_ROOT", dir.str().c_str(), 1);
    }
    ~TwoRepositories() { unsetenv("GHQ_ROOT"); }
};

}  // namespace

TEST(RepositoryEnvironmentTest, GitsLocatingVariablesNeverTurnARunToAnotherRepository) {
    struct Operation {
        const char* name;
        std::function<void(TwoRepositories&)> prepare;  // before the variable is set
        std::function<void(TwoRepositories&)> act;      // under the variable, on `named`
        std::function<void(TwoRepositories&)> check;    // `named` changed as asked
    };
    const Operation operations[] = {
        {"discard",
         [](TwoRepositories& r) { sh("echo changed > f.txt && git add f.txt", r.named); },
         [](TwoRepositories& r) {
             const auto result = discard_working_tree_files(r.named, {{"f.txt", false}});
             EXPECT_TRUE(result.failed.empty());
         },
         [](TwoRepositories& r) {
             // The output is only the file's text, so both the file and the index are back at the
             // commit and status has nothing to print.
             EXPECT_EQ(sh("cat f.txt && git status --porcelain", r.named), "named\n");
         }},
        {"list",
         [](TwoRepositories& r) {
             // The linked worktree holds an uncommitted change, so it must be listed as dirty.
             sh("git worktree add -q ../linked side && echo changed > ../linked/f.txt", r.named);
         },
         [](TwoRepositories& r) {
             const auto listed = list_worktrees(r.named);
             ASSERT_TRUE(listed) << fmt_git_error(listed.error());
             // Only the linked worktree is expected in the list; the main worktree does not appear
             // in it.
             ASSERT_EQ(listed->size(), 1u);
             EXPECT_EQ(listed->front().path, r.dir.str() + "/linked");
             EXPECT_EQ(listed->front().branch, "side");
             EXPECT_TRUE(listed->front().is_dirty);
         },
         [](TwoRepositories&) {}},
        {"create", [](TwoRepositories&) {},
         [](TwoRepositories& r) {
             const auto created = create_worktree(r.named, "fresh", true, std::nullopt);
             ASSERT_TRUE(created) << fmt_git_error(created.error());
         },
         [](TwoRepositories& r) {
             // Seen from named, ../worktrees/named/fresh is the default place under the ghq root
             // that TwoRepositories sets. Its f.txt must come from named's commit.
             EXPECT_EQ(sh("git rev-parse --verify -q refs/heads/fresh >/dev/null && "
                          "cat ../worktrees/named/fresh/f.txt",
                          r.named),
                       "named\n");
         }},
        {"switch", [](TwoRepositories&) {},
         [](TwoRepositories& r) {
             const auto switched = switch_branch(r.named, "side");
             ASSERT_TRUE(switched) << fmt_git_error(switched.error());
         },
         [](TwoRepositories& r) {
             EXPECT_EQ(sh("git symbolic-ref --short HEAD", r.named), "side\n");
         }},
        {"hook",
         [](TwoRepositories& r) {
             ASSERT_TRUE(set_repo_config(
                 r.named, {std::nullopt, "echo hooked > f.txt && git commit -qam hooked"}));
         },
         [](TwoRepositories& r) {
             const auto created = create_worktree(r.named, "hooked", true, std::nullopt);
             ASSERT_TRUE(created) << fmt_git_error(created.error());
         },
         [](TwoRepositories& r) {
             // The hook's commit must land on the new branch in named, so the hook's git ran in
             // the new worktree.
             EXPECT_EQ(sh("git log -1 --format=%s hooked", r.named), "hooked\n");
         }},
    };
    // Each target is appended to the test folder's path at use, so every variable points into the
    // real other repository.
    const std::map<std::string, std::string> variables = {
        {"GIT_DIR", "/other/.git"},
        {"GIT_INDEX_FILE", "/other/.git/index"},
        {"GIT_WORK_TREE", "/other"},
    };
    for (const auto& operation : operations) {
        for (const auto& [variable, target] : variables) {
            SCOPED_TRACE(std::string(operation.name) + " under " + variable);
            // A new pair of repositories for each operation and variable keeps the runs apart.
            TwoRepositories repos;
            operation.prepare(repos);
            // other is read after prepare and before the variable is set, so only the act step is
            // measured.
            const auto other_before = tree_bytes(repos.other);
            {
                // The inner scope ends before check, so check's own git commands run without the
                // variable.
                ScopedVariable pointing(variable, repos.dir.str() + target);
                operation.act(repos);
            }
            operation.check(repos);
            // An empty result means no file of other, .git included, was added, removed or
            // changed.
            EXPECT_EQ(changed_files(other_before, tree_bytes(repos.other)), "");
        }
    }
}
