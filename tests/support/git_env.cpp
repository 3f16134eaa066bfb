// Every test binary runs git isolated from the machine: its own HOME and global config,
// no system config, fixed identities and dates, and the ghq stand-in first on PATH.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "support/test_env.h"

namespace {

// Added as a gtest global environment, so SetUp runs once before the first test and TearDown once
// after the last.
class IsolatedGitEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        // The temporary home lives as long as the environment; its path becomes HOME and the base
        // of the config paths below.
        home_ = std::make_unique<ostrel::testing::TempDir>();
        const std::string home = home_->str();
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        setenv("GIT_CONFIG_GLOBAL", (home + "/.gitconfig").c_str(), 1);
        // With a private global config and no system config, only the file written below shapes
        // how git behaves.
        setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
        setenv("GIT_AUTHOR_NAME", "Test Author", 1);
        setenv("GIT_AUTHOR_EMAIL", "author@example.com", 1);
        setenv("GIT_COMMITTER_NAME", "Test Committer", 1);
        setenv("GIT_COMMITTER_EMAIL", "committer@example.com", 1);
        // Fixed identities and dates make commits of the same content hash the same on every run.
        setenv("GIT_AUTHOR_DATE", "2024-01-02T03:04:05+00:00", 1);
        setenv("GIT_COMMITTER_DATE", "2024-01-02T03:04:05+00:00", 1);
        // Git fails instead of waiting when it would ask for credentials.
        setenv("GIT_TERMINAL_PROMPT", "0", 1);
        setenv("LC_ALL", "C", 1);
        unsetenv("GHQ_ROOT");
        ostrel::testing::write_file(home + "/.gitconfig",
                                    "[init]\n\tdefaultBranch = main\n[advice]\n\tdetachedHead = "
                                    "false\n[protocol \"file\"]\n\tallow = always\n");
        // The fixtures' bin folder comes first so that its programs shadow installed ones; an
        // unset PATH falls back to /usr/bin:/bin.
        const std::string path = (ostrel::testing::fixtures_dir() / "bin").string() + ":" +
                                 (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin");
        setenv("PATH", path.c_str(), 1);
    }
    void TearDown() override { home_.reset(); }

  private:
    std::unique_ptr<ostrel::testing::TempDir> home_;
};

// Registering during static initialization makes the environment apply to every test in the
// binary; gtest owns the object.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new IsolatedGitEnvironment);

}  // namespace
