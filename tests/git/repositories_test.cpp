/*
 * Tests for listing repositories through ghq and for the requirement check. Most tests put a
 * shell-script ghq first on PATH through ScopedPath, so list_repositories sees exact lines and an
 * exact `ghq root` answer. One test runs the fixture ghq over real repositories under GHQ_ROOT.
 * Others narrow PATH to chosen programs to see which missing program check_requirements reports.
 */
#include "git/repositories.h"

#include <gtest/gtest.h>

#include "support/test_env.h"

using namespace ostrel::git;
namespace fs = std::filesystem;
using ostrel::testing::TempDir;

namespace {

// A ghq that prints canned output, so the listing rules are tested on exact lines.
void fake_ghq(const TempDir& dir, const std::string& list_output, const std::string& root_script) {
    const auto path = dir.path() / "fake" / "ghq";
    ostrel::testing::write_file(dir.path() / "fake" / "list.txt", list_output);
    // The script's case on $1 answers `ghq list` with the stored file and `ghq root` with
    // root_script; any other subcommand prints nothing and exits 0.
    ostrel::testing::write_file(path, "#!/bin/sh\ncase \"$1\" in\n list) cat \"" +
                                          (dir.path() / "fake" / "list.txt").string() +
                                          "\" ;;\n root) " + root_script + " ;;\nesac\n");
    // owner_all sets read, write and execute for the owner; without execute permission, the PATH
    // lookup could not run the script.
    fs::permissions(path, fs::perms::owner_all);
}

// Joining name and path with '|' lets one vector comparison check both fields and their order.
std::vector<std::string> listed_paths(const std::vector<RepositoryInfo>& repos) {
    std::vector<std::string> out;
    for (const auto& r : repos)
        out.push_back(r.name + "|" + r.path);
    return out;
}

}  // namespace

TEST(RepositoriesTest, ListingSkipsTheWorktreesFolder) {
    TempDir dir;
    // The root ends in a slash. The lines cover the worktrees folder, a path under it, a doubled
    // slash, another letter case, look-alike prefixes, blanks with CR, a duplicate differing only
    // by a trailing space, an empty line and a trailing slash.
    fake_ghq(dir,
             "/home/u/ghq/host/u/app\n"
             "/home/u/ghq/worktrees/app/feature\n"
             "/home/u/ghq/worktrees\n"
             "/home/u/ghq//worktrees/app/x\n"
             "/home/u/ghq/Worktrees/app/x\n"
             "/home/u/ghq/worktrees-old/app\n"
             "/home/u/ghq/worktrees2\n"
             "  /home/u/ghq/host/u/spaced  \r\n"
             "/home/u/ghq/host/u/proj \n"
             "/home/u/ghq/host/u/proj\n"
             "\n"
             "/home/u/ghq/host/u/slashed/\n"
             "/home/u/ghq/host/u/last \n",
             "echo /home/u/ghq/");
    // /usr/bin and /bin stay on PATH so the script can find cat.
    ostrel::testing::ScopedPath path((dir.path() / "fake").string() + ":/usr/bin:/bin");
    auto repos = list_repositories();
    ASSERT_TRUE(repos);
    // Only the worktrees folder, the path under it and the doubled-slash path are dropped. Leading
    // blanks and the CR go, but trailing spaces stay in the path. The empty line gives no entry.
    // The name is the last component, with a trailing slash ignored.
    EXPECT_EQ(listed_paths(*repos), (std::vector<std::string>{
                                        "app|/home/u/ghq/host/u/app",
                                        "x|/home/u/ghq/Worktrees/app/x",
                                        "app|/home/u/ghq/worktrees-old/app",
                                        "worktrees2|/home/u/ghq/worktrees2",
                                        "spaced|/home/u/ghq/host/u/spaced  ",
                                        "proj|/home/u/ghq/host/u/proj ",
                                        "proj|/home/u/ghq/host/u/proj",
                                        "slashed|/home/u/ghq/host/u/slashed/",
                                        "last|/home/u/ghq/host/u/last ",
                                    }));
    // to_json writes name before path.
    EXPECT_EQ(to_json(repos->front()).dump(), R"({"name":"app","path":"/home/u/ghq/host/u/app"})");
}

TEST(RepositoriesTest, WithoutARootNothingIsFilteredAndEmptyListsAreEmpty) {
    TempDir dir;
    // `ghq root` fails here, so no worktrees folder is known and the path under /g/worktrees is
    // still listed.
    fake_ghq(dir, "/g/worktrees/app/feature\n", "echo no root >&2; exit 1");
    ostrel::testing::ScopedPath path((dir.path() / "fake").string() + ":/usr/bin:/bin");
    EXPECT_EQ(listed_paths(*list_repositories()),
              (std::vector<std::string>{"feature|/g/worktrees/app/feature"}));
    auto root = get_ghq_root();
    ASSERT_FALSE(root);
    // A nonzero exit gives the fixed "Command <program> failed" message, and stderr is kept whole
    // with its line feed.
    EXPECT_EQ(std::get<ExecError>(root.error()).message, "Command ghq failed");
    EXPECT_EQ(std::get<ExecError>(root.error()).stderr_text, "no root\n");

    // The fake is rewritten in the same folder while the ScopedPath still holds; an empty listing
    // is an empty vector, not an error.
    fake_ghq(dir, "", "echo /g");
    EXPECT_TRUE(list_repositories()->empty());
}

TEST(RepositoriesTest, StandInGhqListsRealRepositories) {
    TempDir root;
    setenv("GHQ_ROOT", root.str().c_str(), 1);
    // app gets a linked worktree under root/worktrees, which must not be listed, and 'host/u/lib '
    // with a trailing space is a repository apart from host/u/lib.
    ostrel::testing::sh(
        "git init -q host/u/app && git init -q host/u/lib && "
        "git -C host/u/app commit -q --allow-empty -m init && "
        "git -C host/u/app worktree add -q ../../../worktrees/app/feature -b feature && "
        "git init -q 'host/u/lib ' && git -C 'host/u/lib ' commit -q --allow-empty -m blank",
        root.path());
    auto repos = list_repositories();
    // The variable is unset before the ASSERT, because a failed ASSERT returns at once and would
    // leave GHQ_ROOT set for later tests.
    unsetenv("GHQ_ROOT");
    ASSERT_TRUE(repos);
    EXPECT_EQ(listed_paths(*repos), (std::vector<std::string>{
                                        "app|" + root.str() + "/host/u/app",
                                        "lib|" + root.str() + "/host/u/lib",
                                        "lib|" + root.str() + "/host/u/lib ",
                                    }));
    // Each path leads to its own repository: "lib " has a commit, "lib" has none.
    EXPECT_EQ(ostrel::testing::sh("git log --format=%s", repos->back().path), "blank\n");
}

TEST(RepositoriesTest, ListingFailsWithGhqsError) {
    TempDir dir;
    // PATH offers git but no ghq, so the failure is the runner's not-found message rather than a
    // ghq exit status.
    ostrel::testing::ScopedPath path(ostrel::testing::path_with_only(dir, {"git"}));
    auto repos = list_repositories();
    ASSERT_FALSE(repos);
    EXPECT_EQ(std::get<ExecError>(repos.error()).message,
              "Failed to execute ghq: program not found");
}

TEST(RepositoriesTest, RequirementsNameTheMissingProgram) {
    struct Case {
        std::vector<std::string> programs;
        bool with_ghq;
        std::string expected;
    };
    // The cases show that ghq is reported before git: with neither program present, the code is
    // GhqNotFound, and GitNotFound appears only when ghq is there.
    const Case cases[] = {
        {{"git"}, true, "true"},
        {{"git"}, false, R"({"code":"GhqNotFound"})"},
        {{}, false, R"({"code":"GhqNotFound"})"},
        {{}, true, R"({"code":"GitNotFound"})"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        std::vector<fs::path> extra;
        if (c.with_ghq)
            extra.push_back(ostrel::testing::fixtures_dir() / "bin");
        ostrel::testing::ScopedPath path(ostrel::testing::path_with_only(dir, c.programs, extra));
        auto result = check_requirements();
        // Success is spelled "true", so success and every error code compare as one string.
        EXPECT_EQ(result ? std::string("true") : git_error_to_json(result.error()).dump(),
                  c.expected);
    }
}

TEST(RepositoriesTest, GhqThatFailsItsVersionCountsAsMissingAndGitStillRuns) {
    TempDir dir;
    ostrel::testing::write_file(dir.path() / "bin" / "ghq", "#!/bin/sh\nexit 1\n");
    // PATH will hold only this bin folder, so the git script calls touch by its absolute path; the
    // marker file shows that git was run.
    ostrel::testing::write_file(dir.path() / "bin" / "git",
                                "#!/bin/sh\n/usr/bin/touch \"" + dir.str() + "/git.ran\"\n");
    fs::permissions(dir.path() / "bin" / "ghq", fs::perms::owner_all);
    fs::permissions(dir.path() / "bin" / "git", fs::perms::owner_all);
    ostrel::testing::ScopedPath path((dir.path() / "bin").string());
    auto result = check_requirements();
    ASSERT_FALSE(result);
    EXPECT_EQ(git_error_code(result.error()), "GhqNotFound");
    // git ran although ghq had already failed, so the check does not stop at the first failing
    // program.
    EXPECT_TRUE(fs::exists(dir.path() / "git.ran"));
}
