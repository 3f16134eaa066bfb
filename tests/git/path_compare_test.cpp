#include "git/path_compare.h"

#include <gtest/gtest.h>

#include "support/test_env.h"

using namespace ostrel::git;

TEST(PathCompareTest, SamePathAsWritten) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"/no/such/a", "/no/such/a/", true},     {"/no/such/a", "/no//such/./a", true},
        {"C:\\src\\app", "C:/src/app/", true},   {"c:\\src\\app", "C:\\src\\app", true},
        {"C:\\Src\\App", "C:\\src\\app", false}, {"/no/such/a", "/no/such/b", false},
        {"/no/such", "/no/such/a", false},       {"rel/a", "/rel/a", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(same_path(c.a, c.b), c.same) << c.a << " vs " << c.b;
}

TEST(PathCompareTest, SamePathResolvesExistingFolders) {
    ostrel::testing::TempDir dir;
    std::filesystem::create_directories(dir.path() / "real" / "sub");
    std::filesystem::create_directory_symlink(dir.path() / "real", dir.path() / "link");
    EXPECT_TRUE(same_path(dir.str() + "/link", dir.str() + "/real/"));
    EXPECT_TRUE(same_path(dir.str() + "/real/sub/..", dir.str() + "/real"));
}

TEST(PathCompareTest, StartsWithAndFinalComponent) {
    EXPECT_TRUE(path_starts_with("/g/worktrees/app/x", "/g/worktrees"));
    EXPECT_TRUE(path_starts_with("/g/worktrees/", "/g/worktrees"));
    EXPECT_FALSE(path_starts_with("/g/worktrees-old/app", "/g/worktrees"));
    EXPECT_FALSE(path_starts_with("/g/Worktrees/app", "/g/worktrees"));
    EXPECT_FALSE(path_starts_with("/g", "/g/worktrees"));

    const std::pair<const char*, const char*> names[] = {
        {"/g/host/user/app", "app"},
        {"/g/host/user/app/", "app"},
        {"C:\\g\\app\\", "app"},
        {"/", ""},
        {"/g/..", ""},
        {"C:\\", ""},
    };
    for (const auto& [path, name] : names)
        EXPECT_EQ(final_component(path), name) << path;
}
