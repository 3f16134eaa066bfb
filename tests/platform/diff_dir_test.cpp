/*
 * Checks where the diff folder lives, that it is created with mode 0700 and removed with its
 * contents, that a link or plain file at its name is refused and left in place, and that files are
 * written byte for byte without following a link.
 */
#include "platform/diff_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <optional>

#include "platform/files.h"
#include "support/test_env.h"

namespace fs = std::filesystem;
using namespace ostrel::platform;
using ostrel::testing::TempDir;

namespace {

// Sets (or, with nullopt, clears) one environment variable for a test's duration.
class ScopedEnv {
  public:
    // Keeps the current value, if any, before changing it, so the destructor can restore or unset
    // it.
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = getenv(name))
            saved_ = old;
        value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    }
    ~ScopedEnv() { saved_ ? setenv(name_, saved_->c_str(), 1) : unsetenv(name_); }

  private:
    const char* name_;
    std::optional<std::string> saved_;
};

std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // Reads the whole file in binary mode so NUL and CR bytes survive.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// An absolute, existing XDG_RUNTIME_DIR gets ostrel_diff inside it; unset, empty, relative or
// missing falls back to TMPDIR with the effective uid appended, such as ostrel_diff-1000.
TEST(DiffDirTest, LivesInTheRuntimeFolderElseInTmpByUser) {
    TempDir scratch;
    {
        ScopedEnv runtime("XDG_RUNTIME_DIR", scratch.str());
        EXPECT_EQ(diff_dir(), scratch.str() + "/ostrel_diff");
    }
    for (const std::optional<std::string>& runtime :
         {std::optional<std::string>(), {""}, {"rel"}, {"/does/not/exist"}}) {
        ScopedEnv unset("XDG_RUNTIME_DIR", runtime);
        ScopedEnv tmp("TMPDIR", scratch.str());
        EXPECT_EQ(diff_dir(), scratch.str() + "/ostrel_diff-" + std::to_string(geteuid()));
    }
}

TEST(DiffDirTest, IsCreatedPrivateAndRemovedWhole) {
    TempDir scratch;
    ScopedEnv runtime("XDG_RUNTIME_DIR", scratch.str());
    const fs::path folder = diff_dir();

    ASSERT_EQ(ensure_diff_dir(), std::nullopt);
    // lstat reports a link at the name as the link itself.
    struct stat info {};
    ASSERT_EQ(lstat(folder.c_str(), &info), 0);
    // Only the permission bits are compared.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // A folder left open to others is not used.
    fs::permissions(folder, fs::perms::all);
    // After opening the folder to everyone, ensure_diff_dir returns an error rather than using it.
    EXPECT_NE(ensure_diff_dir(), std::nullopt);

    ostrel::testing::write_file(folder / "HEAD_a.txt", "x");
    remove_diff_dir();
    EXPECT_FALSE(fs::exists(folder));
}

TEST(DiffDirTest, ALinkOrFileAtItsNameIsRefusedAndLeftAlone) {
    TempDir scratch;
    ScopedEnv runtime("XDG_RUNTIME_DIR", scratch.str());
    const fs::path folder = diff_dir();
    const fs::path elsewhere = scratch.path() / "elsewhere";
    fs::create_directories(elsewhere);
    ostrel::testing::write_file(elsewhere / "keep", "kept");

    fs::create_directory_symlink(elsewhere, folder);
    EXPECT_NE(ensure_diff_dir(), std::nullopt);
    // Removal does not follow the link: the link stays and the target's file keeps its content.
    remove_diff_dir();
    EXPECT_TRUE(fs::is_symlink(folder));
    EXPECT_EQ(read(elsewhere / "keep"), "kept");

    fs::remove(folder);
    ostrel::testing::write_file(folder, "a file");
    EXPECT_NE(ensure_diff_dir(), std::nullopt);
}

TEST(WriteFileTest, WritesBytesExactlyAndReplacesALinkInsteadOfFollowingIt) {
    TempDir scratch;
    const fs::path target = scratch.path() / "target";
    const fs::path side = scratch.path() / "side";
    ostrel::testing::write_file(target, "precious");
    fs::create_symlink(target, side);

    // Six bytes including NUL, a high byte and CRLF; the length argument stops the string ending
    // at the NUL.
    const std::string bytes("a\0\xff\r\nb", 6);
    // Writing through the link side replaces it with a regular file and leaves target unchanged.
    ASSERT_EQ(write_file_not_following_links(side.string(), bytes), std::nullopt);
    EXPECT_FALSE(fs::is_symlink(side));
    EXPECT_EQ(read(side), bytes);
    EXPECT_EQ(read(target), "precious");

    // Rewriting empties first.
    ASSERT_EQ(write_file_not_following_links(side.string(), "c"), std::nullopt);
    EXPECT_EQ(read(side), "c");

    // OS errors come back as text carrying the errno value.
    EXPECT_EQ(write_file_not_following_links((scratch.path() / "no/such/x").string(), ""),
              "No such file or directory (os error 2)");
    // A path with an embedded NUL is rejected with its own message.
    EXPECT_EQ(write_file_not_following_links(side.string() + std::string("\0x", 2), ""),
              "nul byte found in provided data");
}
