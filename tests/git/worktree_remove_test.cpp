/*
 * Tests remove_worktree against real git repositories that shell scripts build in temporary
 * folders. A dirty worktree is refused unless forced and a clean one goes. The main working tree
 * is refused however it is spelled, and git's own failures come back as the reply. A worktree that
 * holds another repository is refused even when forced. The randomized test fills worktrees with
 * every kind of content, checks that list_worktrees marks exactly the changes as dirty, then
 * removes each worktree and checks what must survive. Helpers build the repository and fill
 * worktrees, and two predicates give the outcome each content kind should have.
 */
#include "git/worktree_remove.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "git/worktree_create.h"
#include "git/worktrees.h"
#include "repo_fixture.h"

using namespace ostrel::git;
using ostrel::testing::exec_of;
using ostrel::testing::git_out;
using ostrel::testing::sh;
using ostrel::testing::TempDir;
namespace fs = std::filesystem;

namespace {

// repo with a tracked file and linked worktrees wt-<name> on new branches, one per name.
std::string repo_with_worktrees(const TempDir& dir, const std::vector<std::string>& names) {
    // The first commit gives new branches a base. Worktrees are made as siblings of repo, so names
    // {"a"} give the folder wt-a on branch a next to repo.
    std::string script =
        "git init -q repo && cd repo && echo a > f.txt && git add f.txt && git commit -q -m init";
    for (const auto& name : names)
        script += " && git worktree add -q -b " + name + " ../wt-" + name;
    // Runs in the temporary folder, so the relative paths "repo" and "../wt-<name>" stay inside
    // it.
    sh(script, dir.path());
    return dir.str() + "/repo";
}

// What a linked worktree holds besides its checkout, and whether that is a change.
enum class Content {
    Clean,
    Untracked,
    UntrackedFolder,
    Modified,
    Staged,
    IgnoredOnly,
    NestedRepository,
    IgnoredNestedRepository
};
// Every enumerator in order, so the randomized test can cover each kind; a new Content value must
// be added here too or that test never builds it.
constexpr Content kContents[] = {Content::Clean,
                                 Content::Untracked,
                                 Content::UntrackedFolder,
                                 Content::Modified,
                                 Content::Staged,
                                 Content::IgnoredOnly,
                                 Content::NestedRepository,
                                 Content::IgnoredNestedRepository};

// IgnoredNestedRepository sits under build/, which the randomized test ignores, so it counts as no
// change like IgnoredOnly; NestedRepository sits in a plain folder and counts as one.
bool is_change(Content content) {
    return content != Content::Clean && content != Content::IgnoredOnly &&
           content != Content::IgnoredNestedRepository;
}

// Both nested kinds expect the same refusal whether or not they count as a change, so the test
// checks them before the dirty case.
bool is_nested(Content content) {
    return content == Content::NestedRepository || content == Content::IgnoredNestedRepository;
}

// One to eight lowercase letters, for example length 3 giving "qzk"; repeats are possible, so
// callers that need unique paths add a counter.
std::string random_name(std::mt19937& random) {
    std::string name;
    for (int n = std::uniform_int_distribution(1, 8)(random); n > 0; --n)
        name += static_cast<char>('a' + std::uniform_int_distribution(0, 25)(random));
    return name;
}

// Puts `content` into the worktree under a random name; gives the file that must survive.
fs::path fill(const fs::path& worktree, Content content, std::mt19937& random) {
    // Drawn for every kind, including those that never use them.
    const std::string name = random_name(random) + ".txt";
    const std::string text = random_name(random) + "\n";
    switch (content) {
        case Content::Clean:
            // The path is checked only for nested and changed kinds; for Clean and IgnoredOnly the
            // test checks instead that the whole worktree is gone.
            return worktree / "f.txt";
        case Content::Untracked:
            ostrel::testing::write_file(worktree / name, text);
            return worktree / name;
        case Content::UntrackedFolder: {
            // Two random folders deep, so at the top level the change shows only as a new folder.
            const fs::path file = worktree / random_name(random) / random_name(random) / name;
            ostrel::testing::write_file(file, text);
            return file;
        }
        case Content::Modified:  // never the committed "a\n", which a random name can be
            ostrel::testing::write_file(worktree / "f.txt", "changed " + text);
            return worktree / "f.txt";
        case Content::Staged:
            ostrel::testing::write_file(worktree / name, text);
            // Random names hold only lowercase letters, so the single quotes always keep the name
            // one shell word.
            sh("git add -- '" + name + "'", worktree);
            return worktree / name;
        case Content::IgnoredOnly:
            // Lands in build/, which the .gitignore committed before the worktrees were added
            // covers.
            ostrel::testing::write_file(worktree / "build" / name, text);
            return worktree / "build" / name;
        case Content::NestedRepository:
        case Content::IgnoredNestedRepository: {
            // Two random folders below the worktree top or below the ignored build/, so the nested
            // repository never sits at a path git already tracks.
            const fs::path nested =
                (content == Content::NestedRepository ? worktree : worktree / "build") /
                random_name(random) / random_name(random);
            ostrel::testing::write_file(nested / name, text);
            // The commit gives the nested repository history, which the test later reads back as
            // "local" to show the repository survived.
            sh("git init -q && git add . && git commit -q -m local", nested);
            return nested / name;
        }
    }
    return {};
}

}  // namespace

TEST(RemoveWorktreeTest, NoSettingOfTheUsersHidesChangesFromTheListingOrTheRemoval) {
    // Every kind of content under each setting that hides untracked files from git status,
    // with random names, nesting and order. A worktree named relative to the repository
    // escapes our own check (its status runs elsewhere), so git's check before the removal
    // has to hold by itself.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    TempDir dir;
    const std::string repo = repo_with_worktrees(dir, {});
    // Committed before any worktree is added, so each detached worktree checks out the rule that
    // makes build/ ignored.
    sh("echo build/ > .gitignore && git add .gitignore && git commit -q -m ignore", repo);

    // One worktree's content kind, whether the removal names it relative to the repository, and
    // the file that must survive a refusal.
    struct Held {
        Content content;
        bool relative;
        fs::path file;
    };
    int moved = 0;
    // Each scope sets the option and unsets it at the end, so the second scope starts without the
    // first one's setting.
    for (const std::string scope : {"--global ", "--local "}) {
        SCOPED_TRACE("setting " + scope);
        if (!scope.empty())
            sh("git config " + scope + "status.showUntrackedFiles no", repo);
        std::vector<std::pair<Content, bool>> kinds;
        // Each kind appears once absolute and once relative, giving 16 worktrees a scope.
        // Shuffling varies the creation order, and the random paths vary the map's removal order.
        for (Content content : kContents)
            kinds.insert(kinds.end(), {{content, false}, {content, true}});
        std::shuffle(kinds.begin(), kinds.end(), random);
        std::map<std::string, Held> worktrees;
        for (const auto& [content, relative] : kinds) {
            const std::string path =
                dir.str() + "/wt-" + random_name(random) + std::to_string(worktrees.size());
            sh("git worktree add -q --detach '" + path + "'", repo);
            worktrees[path] = {content, relative, fill(path, content, random)};
        }

        auto listed = list_worktrees(repo);
        ASSERT_TRUE(listed);
        // Every worktree from the previous scope was removed, so only this scope's ones are
        // listed.
        ASSERT_EQ(listed->size(), worktrees.size());
        for (const WorktreeInfo& card : *listed)
            EXPECT_EQ(card.is_dirty, is_change(worktrees.at(card.path).content)) << card.path;

        for (const auto& [path, held] : worktrees) {
            // Repository and worktrees share a parent folder, so "../wt-ab3" names the same folder
            // seen from the repository.
            const std::string named =
                held.relative ? "../" + fs::path(path).filename().string() : path;
            auto removed = remove_worktree(repo, named, false);
            if (is_nested(held.content)) {
                // Refused with its name, forced or not; once it is moved away, the removal goes.
                const fs::path nested = held.file.parent_path();
                auto forced = remove_worktree(repo, named, true);
                // The expected message joins the worktree as named to the nested folder's path
                // inside it; repo "/t/repo" with "../wt-ab3" and nested "x/y" gives
                // "/t/repo/../wt-ab3/x/y".
                const std::string shown = (held.relative ? repo + "/" + named : path) + "/" +
                                          nested.lexically_relative(path).string();
                for (const auto* refusal : {&removed, &forced}) {
                    ASSERT_FALSE(*refusal) << named;
                    EXPECT_EQ(exec_of(refusal->error()).message,
                              "Worktree holds another repository at " + shown +
                                  "; move it out of the worktree first");
                }
                EXPECT_TRUE(fs::exists(held.file)) << held.file;
                EXPECT_EQ(git_out(nested.string(), "log --format=%s"), "local");
                // The counter gives each moved repository its own destination, so later renames do
                // not collide.
                fs::rename(nested, dir.path() / ("moved-" + std::to_string(++moved)));
                ASSERT_TRUE(remove_worktree(repo, path, true));
            } else if (is_change(held.content)) {
                ASSERT_FALSE(removed) << named;
                // For relative names only the refusal is required, not the exact error form.
                if (!held.relative) {
                    EXPECT_EQ(
                        git_error_to_json(removed.error()).dump(),
                        R"({"code":"DirtyWorktree","details":{"message":"Worktree is dirty"}})");
                }
                EXPECT_TRUE(fs::exists(held.file)) << held.file;
                // Forced removal clears the worktree, so the next scope's listing count holds.
                ASSERT_TRUE(remove_worktree(repo, path, true));
            } else {
                EXPECT_TRUE(removed) << named;
                // Ignored files and ignored nested repositories do not block a removal without
                // force, and the whole folder goes.
                EXPECT_FALSE(fs::exists(path)) << named;
            }
        }
        if (!scope.empty())
            sh("git config " + scope + "--unset status.showUntrackedFiles", repo);
    }
}

TEST(RemoveWorktreeTest, DirtyWorktreesNeedForce) {
    TempDir dir;
    const std::string repo = repo_with_worktrees(dir, {"changed", "untracked", "clean"});
    // Appending changes a tracked file, while the next line adds an untracked one; each alone
    // makes a worktree dirty.
    sh("echo b >> f.txt", dir.path() / "wt-changed");
    sh("echo n > new.txt", dir.path() / "wt-untracked");

    for (const std::string name : {"changed", "untracked"}) {
        const std::string worktree = dir.str() + "/wt-" + name;
        auto refused = remove_worktree(repo, worktree, false);
        ASSERT_FALSE(refused) << name;
        EXPECT_EQ(git_error_to_json(refused.error()).dump(),
                  R"({"code":"DirtyWorktree","details":{"message":"Worktree is dirty"}})");
        EXPECT_TRUE(fs::exists(worktree)) << name;
        ASSERT_TRUE(remove_worktree(repo, worktree, true)) << name;
        EXPECT_FALSE(fs::exists(worktree)) << name;
    }
    // A clean worktree goes without force.
    ASSERT_TRUE(remove_worktree(repo, dir.str() + "/wt-clean", false));
    EXPECT_FALSE(fs::exists(dir.path() / "wt-clean"));
    // The branches stay.
    EXPECT_EQ(git_out(repo, "branch --list changed clean untracked --format='%(refname:short)'"),
              "changed\nclean\nuntracked");
}

TEST(RemoveWorktreeTest, TheMainWorkingTreeIsNeverRemoved) {
    TempDir dir;
    const std::string repo = repo_with_worktrees(dir, {});
    // The link is a fourth spelling of the main tree, checked along with a trailing slash and
    // "//.".
    fs::create_directory_symlink(repo, dir.path() / "link");
    for (const std::string& spelling : {repo, repo + "/", repo + "//.", dir.str() + "/link"}) {
        // Forced, to show that force does not get past this refusal.
        auto refused = remove_worktree(repo, spelling, true);
        ASSERT_FALSE(refused) << spelling;
        EXPECT_EQ(exec_of(refused.error()).message, "Cannot remove the main working tree");
        EXPECT_EQ(exec_of(refused.error()).stderr_text, "Cannot remove the main working tree");
    }
    // Missing folders are compared as written.
    EXPECT_EQ(exec_of(remove_worktree("/no/such/r", "/no/such/r/", false).error()).message,
              "Cannot remove the main working tree");
}

TEST(RemoveWorktreeTest, GitsOwnAnswerIsTheReply) {
    TempDir dir;
    const std::string repo = repo_with_worktrees(dir, {"gone", "locked"});
    // wt-gone's folder is deleted while git keeps its record; wt-locked gets a lock and an
    // untracked file.
    sh("rm -rf ../wt-gone && git worktree lock ../wt-locked && echo x > ../wt-locked/new.txt",
       repo);

    // The status of a deleted folder cannot be had; git decides, and drops its record.
    ASSERT_TRUE(remove_worktree(repo, dir.str() + "/wt-gone", false));
    EXPECT_EQ(git_out(repo, "worktree list --porcelain").find("wt-gone"), std::string::npos);

    // A lock is git's own refusal: even with force, git's stderr names the lock and the file
    // stays.
    auto locked = remove_worktree(repo, dir.str() + "/wt-locked", true);
    ASSERT_FALSE(locked);
    EXPECT_NE(exec_of(locked.error()).stderr_text.find("locked"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir.path() / "wt-locked" / "new.txt"));

    // A dash-led worktree path reaches git after "--" as a path.
    auto dashed = remove_worktree(repo, "-f", true);
    ASSERT_FALSE(dashed);
    EXPECT_NE(exec_of(dashed.error()).stderr_text.find("'-f' is not a working tree"),
              std::string::npos)
        << exec_of(dashed.error()).stderr_text;
    // A blank repository path counts as empty.
    EXPECT_EQ(exec_of(remove_worktree(" ", dir.str() + "/wt-locked", true).error()).message,
              "Path cannot be empty");
}

TEST(RemoveWorktreeTest, AnotherRepositoryInsideTheWorktreeIsNeverDeleted) {
    // Two nestings: the default template puts b.com/v/app's `feat/sub` inside a.com/u/app's
    // `feat`, and a clone with local commits sits in an ignored vendor/ folder.
    TempDir root;
    // create_worktree reads GHQ_ROOT for where worktrees go; here they land under
    // root/worktrees/app/<branch>, as the paths below expect.
    setenv("GHQ_ROOT", root.str().c_str(), 1);
    sh("for r in a.com/u/app b.com/v/app; do git init -q $r && git -C $r commit -q --allow-empty "
       "-m init; done && printf 'vendor/\\n' > a.com/u/app/.gitignore && git -C a.com/u/app "
       "add .gitignore && git -C a.com/u/app commit -q -m ignore",
       root.path());
    const std::string a = root.str() + "/a.com/u/app", b = root.str() + "/b.com/v/app";
    ASSERT_TRUE(create_worktree(a, "feat", true, std::nullopt));
    // b's branch feat/sub maps to worktrees/app/feat/sub, which lies inside a's feat worktree.
    ASSERT_TRUE(create_worktree(b, "feat/sub", true, std::nullopt));
    ASSERT_TRUE(create_worktree(a, "vendored", true, std::nullopt));
    // Unset right after creation, so later tests do not inherit the root.
    unsetenv("GHQ_ROOT");
    const fs::path feat = root.path() / "worktrees/app/feat";
    const fs::path vendored = root.path() / "worktrees/app/vendored";
    ostrel::testing::write_file(feat / "sub/wip.txt", "work in progress\n");
    sh("git init -q vendor/lib && cd vendor/lib && echo mine > local.txt && git add . && "
       "git commit -q -m local",
       vendored);
    // vendor/ is ignored, so the vendored worktree is clean and only the nested-repository check
    // can refuse it.
    EXPECT_EQ(git_out(vendored.string(), "status --porcelain"), "");

    struct Case {
        fs::path worktree, nested, kept;
    };
    const Case cases[] = {{feat, feat / "sub", feat / "sub/wip.txt"},
                          {vendored, vendored / "vendor/lib", vendored / "vendor/lib/local.txt"}};
    for (const Case& c : cases) {
        for (bool force : {false, true}) {
            auto refused = remove_worktree(a, c.worktree.string(), force);
            ASSERT_FALSE(refused) << c.worktree << " force " << force;
            EXPECT_EQ(exec_of(refused.error()).message, "Worktree holds another repository at " +
                                                            c.nested.string() +
                                                            "; move it out of the worktree first");
            EXPECT_TRUE(fs::exists(c.kept)) << c.kept;
        }
    }
    // b still records its worktree, so the refusal left the inner worktree's registration alone.
    EXPECT_EQ(
        git_out(b, "worktree list --porcelain").find(feat.string() + "/sub\n") != std::string::npos,
        true);
    // The inner worktree keeps its untracked work.
    EXPECT_EQ(git_out((feat / "sub").string(), "status --porcelain"), "?? wip.txt");
    EXPECT_EQ(git_out((vendored / "vendor/lib").string(), "log --format=%s"), "local");
}
