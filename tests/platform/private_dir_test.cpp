/*
 * Checks ensure_private_dir, which creates a folder with mode 0700 and refuses an open folder, a
 * link, a plain file or one owned by another uid, and user_private_dir, which picks the runtime
 * folder or a per-user name under TMPDIR.
 */
#include "platform/private_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "support/test_env.h"

namespace ostrel::platform {
namespace {

namespace fs = std::filesystem;
using ostrel::testing::TempDir;

// Sets a variable for one test and puts the old value (or its absence) back.
class ScopedEnv {
  public:
    // Saves the old value, if any, before overwriting it.
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            saved_ = old;
        }
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() { saved_ ? setenv(name_, saved_->c_str(), 1) : unsetenv(name_); }

  private:
    const char* name_;
    std::optional<std::string> saved_;
};

mode_t mode_of(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0);
    // 07777 keeps the setuid, setgid and sticky bits, so 0700 also proves none of them is set.
    return info.st_mode & 07777;
}

TEST(PrivateDirTest, CreatesAPrivateFolderAndAcceptsItAgain) {
    TempDir scratch;
    const fs::path dir = scratch.path() / "mine";
    EXPECT_EQ(ensure_private_dir(dir.string(), getuid()), std::nullopt);
    EXPECT_EQ(mode_of(dir), 0700u);
    // A second call on the folder it made succeeds, so an existing private folder is accepted.
    EXPECT_EQ(ensure_private_dir(dir.string(), getuid()), std::nullopt);
}

TEST(PrivateDirTest, RefusesWhatOthersCouldReachOrPlant) {
    TempDir scratch;
    const fs::path open_dir = scratch.path() / "open";
    fs::create_directory(open_dir);
    // 0755 lets others read and enter the folder, which is refused.
    fs::permissions(open_dir, fs::perms(0755));
    const fs::path target = scratch.path() / "target";
    // target is a valid private folder, so the link case fails only for being a link and the owner
    // case only for the uid.
    ensure_private_dir(target.string(), getuid());
    const fs::path link = scratch.path() / "link";
    fs::create_directory_symlink(target, link);
    const fs::path file = scratch.path() / "file";
    ostrel::testing::write_file(file, "x");

    EXPECT_NE(ensure_private_dir(open_dir.string(), getuid()), std::nullopt);
    EXPECT_NE(ensure_private_dir(link.string(), getuid()), std::nullopt);
    EXPECT_NE(ensure_private_dir(file.string(), getuid()), std::nullopt);
    // Owned by somebody else: the owner is the seam, since the tests run as root.
    EXPECT_NE(ensure_private_dir(target.string(), getuid() + 1), std::nullopt);
}

TEST(PrivateDirTest, TheRuntimeFolderElseOneInTmpByUser) {
    TempDir scratch;
    const ScopedEnv tmpdir("TMPDIR", scratch.str());
    const ScopedEnv runtime("XDG_RUNTIME_DIR", scratch.str());

    // An empty first name gives the runtime folder itself; a non-empty one is appended to it.
    EXPECT_EQ(user_private_dir("", "ostrel"), scratch.str());
    EXPECT_EQ(user_private_dir("ostrel_diff", "ostrel_diff"), scratch.str() + "/ostrel_diff");

    // A runtime folder that does not exist counts as none, for every private folder alike.
    for (const char* unusable : {"", "relative/dir", "/does/not/exist"}) {
        // The ScopedEnv destructor still restores the original value afterwards.
        setenv("XDG_RUNTIME_DIR", unusable, 1);
        const std::string uid = std::to_string(geteuid());
        EXPECT_EQ(user_private_dir("", "ostrel"), scratch.str() + "/ostrel-" + uid) << unusable;
        EXPECT_EQ(user_private_dir("ostrel_diff", "ostrel_diff"),
                  scratch.str() + "/ostrel_diff-" + uid)
            << unusable;
    }
}

}  // namespace
}  // namespace ostrel::platform
