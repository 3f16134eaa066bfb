/*
 * Tests the client's two repository settings, kept in git config as myclient.worktreeTemplate and
 * myclient.postCreateHook. set_repo_config writes or removes both keys in the repository's local
 * file, template first, and stops at the first failed git call; read_repo_config returns the value
 * in effect, trimmed, with blanks and read failures as none. Each test builds its own repository
 * in a TempDir through repo_in. Tests that touch the global file clean it up themselves, because
 * later tests share it. Errors are inspected through exec_of: a path check, "Command git failed"
 * with git's stderr, or a note on where an overriding value comes from.
 */
#include "git/repo_config.h"

#include <gtest/gtest.h>

#include "repo_fixture.h"

using namespace ostrel::git;
using ostrel::testing::exec_of;
using ostrel::testing::git_out;
using ostrel::testing::sh;
using ostrel::testing::TempDir;

namespace {

// Initialises an empty repository inside dir and returns its path, which is only valid while dir
// lives.
std::string repo_in(const TempDir& dir) {
    sh("git init -q repo", dir.path());
    return dir.str() + "/repo";
}

// Serialises the whole settings object, so one string comparison checks both fields, including
// which ones are null.
std::string read_json(const std::string& repo) {
    return to_json(read_repo_config(repo)).dump();
}

}  // namespace

TEST(RepoConfigTest, SettingsRoundTripThroughGitConfig) {
    TempDir dir;
    const std::string repo = repo_in(dir);
    // Neither key is set in a fresh repository, so both fields serialise as null.
    EXPECT_EQ(read_json(repo), R"({"worktree_template":null,"post_create_hook":null})");
    // Removing keys that were never set still succeeds.
    ASSERT_TRUE(set_repo_config(repo, {std::nullopt, std::nullopt}));

    // The hook has leading spaces and a trailing newline. The stored copy keeps the leading
    // spaces, but the value read back is trimmed at both ends.
    ASSERT_TRUE(set_repo_config(repo, {"../wt/{branch}", "  echo 'a b'\n"}));
    EXPECT_EQ(git_out(repo, "config --local --get myclient.worktreeTemplate"), "../wt/{branch}");
    EXPECT_EQ(git_out(repo, "config --local --get myclient.postCreateHook"), "  echo 'a b'");
    EXPECT_EQ(read_json(repo),
              R"({"worktree_template":"../wt/{branch}","post_create_hook":"echo 'a b'"})");

    // An empty text is stored but reads as none.
    ASSERT_TRUE(set_repo_config(repo, {"", std::nullopt}));
    // The key still exists, holding an empty value, so get-all prints exactly one empty line.
    EXPECT_EQ(sh("git config --local --get-all myclient.worktreeTemplate", repo), "\n");
    // git config --list prints key names in lower case, so this search shows that the hook key is
    // gone entirely.
    EXPECT_EQ(sh("git config --local --list", repo).find("postcreatehook"), std::string::npos);
    EXPECT_EQ(read_json(repo), R"({"worktree_template":null,"post_create_hook":null})");

    // A value starting with dashes is a value, not an option.
    ASSERT_TRUE(set_repo_config(repo, {"--global", std::nullopt}));
    // "--global" was stored as the template rather than taken as a git option, and nothing reached
    // the global file.
    EXPECT_EQ(read_repo_config(repo).worktree_template, "--global");
    EXPECT_EQ(sh("git config --global --list", repo).find("myclient"), std::string::npos);
}

TEST(RepoConfigTest, GlobalValuesShowUntilTheRepositoryOverridesThem) {
    TempDir dir;
    const std::string repo = repo_in(dir);
    sh("git config --global myclient.postCreateHook 'echo global' && "
       "git config --local myclient.postCreateHook 'echo local'",
       repo);
    // The local value wins over the global one while both exist.
    EXPECT_EQ(read_repo_config(repo).post_create_hook, "echo local");
    // The repository's key goes, and the reply says that the global one is in effect again.
    auto cleared = set_repo_config(repo, {std::nullopt, std::nullopt});
    // The local key is removed, yet the call reports failure because the global value now takes
    // effect.
    ASSERT_FALSE(cleared);
    EXPECT_NE(exec_of(cleared.error()).message.find("comes from file:"), std::string::npos);
    EXPECT_EQ(sh("git config --local --get-all myclient.postCreateHook || true", repo), "");
    EXPECT_EQ(read_repo_config(repo).post_create_hook, "echo global");
    // Remove the global key so it does not leak into later tests.
    sh("git config --global --unset myclient.postCreateHook", repo);
}

TEST(RepoConfigTest, FailedWritesAreReportedAndStopTheRest) {
    TempDir dir;
    const std::string repo = repo_in(dir);
    // An unreadable repository reads as none, never as an error.
    EXPECT_EQ(read_json(dir.str() + "/missing"),
              R"({"worktree_template":null,"post_create_hook":null})");
    // A blank path is read as none, like a missing repository.
    EXPECT_EQ(read_json(" "), R"({"worktree_template":null,"post_create_hook":null})");

    // A removal is checked as a write is.
    EXPECT_EQ(exec_of(set_repo_config(" ", {std::nullopt, std::nullopt}).error()).message,
              "Path cannot be empty");
    // A leading dash is rejected by the path check before git is run.
    EXPECT_EQ(exec_of(set_repo_config("-x", {"t", std::nullopt}).error()).message,
              "Path cannot start with '-'");
    auto missing = set_repo_config(dir.str() + "/missing", {std::nullopt, "h"});
    ASSERT_FALSE(missing);
    // The path passes the checks, so git runs and fails in a directory that does not exist.
    EXPECT_EQ(exec_of(missing.error()).message, "Command git failed");

    // A template git refuses to write (a NUL cannot reach it) leaves the hook as it was.
    sh("git config myclient.postCreateHook old", repo);
    // The explicit length keeps the NUL in the string. The template is written first; its failure
    // means the hook write never happens, so "old" stays.
    auto refused = set_repo_config(repo, {std::string("a\0b", 3), "new"});
    ASSERT_FALSE(refused);
    EXPECT_EQ(read_repo_config(repo).post_create_hook, "old");
}

TEST(RepoConfigTest, ClearingASettingRemovesItWholeOrSaysWhyNot) {
    struct Case {
        std::string name, setup;
        bool removed;
        std::string stderr_part;
    };
    // Both lock cases stop git config from taking .git/config.lock, so the old value must survive.
    const Case cases[] = {
        {"never set", "", true, ""},
        {"several values",
         "git config --add myclient.postCreateHook a && git config --add myclient.postCreateHook b",
         true, ""},
        {"a stale lock", "git config myclient.postCreateHook kept && touch .git/config.lock", false,
         "could not lock config file"},
        {"a folder in the way of the lock",
         "git config myclient.postCreateHook kept && mkdir .git/config.lock", false,
         "could not lock config file"},
    };
    // Each case gets a new repository, so one case's lock or values never reach the next.
    for (const auto& c : cases) {
        TempDir dir;
        const std::string repo = repo_in(dir);
        if (!c.setup.empty())
            sh(c.setup, repo);
        auto cleared = set_repo_config(repo, {std::nullopt, std::nullopt});
        // get-all exits non-zero when the key is absent, and "|| true" keeps that from failing sh.
        const std::string local =
            sh("git config --local --get-all myclient.postCreateHook || true", repo);
        if (c.removed) {
            EXPECT_TRUE(cleared) << c.name << ": " << fmt_git_error(cleared.error());
            EXPECT_EQ(local, "") << c.name;
        } else {
            ASSERT_FALSE(cleared) << c.name;
            EXPECT_EQ(exec_of(cleared.error()).message, "Command git failed") << c.name;
            EXPECT_NE(exec_of(cleared.error()).stderr_text.find(c.stderr_part), std::string::npos)
                << c.name << ": " << exec_of(cleared.error()).stderr_text;
            EXPECT_EQ(local, "kept\n") << c.name;
        }
        sh("git config --global --unset-all myclient.postCreateHook || true", repo);
    }
}

// Each origin is the expected end of the message. Paths are relative to the TempDir, whose full
// path varies between runs.
TEST(RepoConfigTest, AValueThatDoesNotTakeEffectSaysWhereTheValueInEffectComesFrom) {
    // Each place git reads after the repository's own file, written to and cleared.
    struct Case {
        std::string name, setup, environment;
        std::optional<std::string> written;
        std::string origin;  // empty: the write takes effect
    };
    const std::string in_config_worktree =
        "git config extensions.worktreeConfig true && "
        "git config --worktree myclient.worktreeTemplate wt";
    const std::string included =
        "git config myclient.worktreeTemplate old && printf '[myclient]\\n"
        "\\tworktreeTemplate = inc\\n' > ../inc.cfg && git config include.path ../../inc.cfg";
    // GIT_CONFIG_PARAMETERS holds quoted key=value pairs that git applies after every config file.
    const std::string environment = "'myclient.worktreetemplate'='env'";
    const std::string global = "git config --global myclient.worktreeTemplate global";
    const std::string from_environment =
        "the environment (GIT_CONFIG_PARAMETERS or GIT_CONFIG_COUNT)";
    // "global, blank" succeeds because a blank local value still overrides the global one, even
    // though it reads as none.
    const Case cases[] = {
        {"config.worktree, written", in_config_worktree, "", "new", "/repo/.git/config.worktree"},
        {"config.worktree, cleared", in_config_worktree, "", std::nullopt,
         "/repo/.git/config.worktree"},
        {"an include, written", included, "", "new", "/inc.cfg"},
        {"an include, cleared", included, "", std::nullopt, "/inc.cfg"},
        {"the environment, written", "", environment, "new", from_environment},
        {"the environment, cleared", "", environment, std::nullopt, from_environment},
        {"global, written", global, "", "new", ""},
        {"global, cleared", global, "", std::nullopt, "/.gitconfig"},
        {"global, blank", global, "", "  ", ""},
        {"nowhere else, cleared", "", "", std::nullopt, ""},
        {"nowhere else, written", "", "", " new ", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string repo = repo_in(dir);
        if (!c.setup.empty())
            sh(c.setup, repo);
        if (!c.environment.empty())
            setenv("GIT_CONFIG_PARAMETERS", c.environment.c_str(), 1);
        auto saved = set_repo_config(repo, {c.written, std::nullopt});
        const auto in_effect = read_repo_config(repo).worktree_template;
        const std::string local =
            sh("git config --local --get-all myclient.worktreeTemplate || true", repo);
        // The environment and global config are cleaned up before any assertion, because
        // ASSERT_FALSE returning early would otherwise leave them for the next case.
        unsetenv("GIT_CONFIG_PARAMETERS");
        sh("git config --global --unset-all myclient.worktreeTemplate || true", repo);

        // The repository's own file holds what was asked in every case.
        EXPECT_EQ(local, c.written ? *c.written + "\n" : "");
        // An empty origin means the local write is the value in effect, so success is the only
        // thing left to check.
        if (c.origin.empty()) {
            EXPECT_TRUE(saved) << fmt_git_error(saved.error());
            continue;
        }
        ASSERT_FALSE(saved);
        const std::string& message = exec_of(saved.error()).message;
        EXPECT_TRUE(message.starts_with(std::string("myclient.worktreeTemplate ") +
                                        (c.written ? "was saved" : "was removed") +
                                        " in the repository's configuration, but the value in "
                                        "effect comes from "))
            << message;
        EXPECT_TRUE(message.ends_with(c.origin)) << message;
        // The value in effect differs from what was asked, which is why the call reports failure.
        EXPECT_NE(in_effect, c.written) << message;
    }
}
