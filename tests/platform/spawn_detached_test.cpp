/*
 * Checks that spawn_detached starts a program found on PATH in the requested folder with its
 * arguments unchanged, leaves no child for this process to reap, and reports start failures as
 * text.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/spawn.h"
#include "support/launch_fakes.h"

using ostrel::platform::spawn_detached;
using ostrel::testing::LaunchFakes;
using ostrel::testing::TempDir;

TEST(SpawnDetachedTest, StartsInTheFolderWithArgumentsAndLeavesNoChildBehind) {
    TempDir scratch;
    LaunchFakes fakes(scratch, {"editor"});
    ostrel::testing::ScopedPath path(fakes.bin_dir().string());
    const std::string folder = scratch.str();

    // Arguments with a space, a shell character, empty text and a leading dash must arrive as
    // given.
    ASSERT_EQ(spawn_detached("editor", {"a b", "&x", "", "-n"}, {{}, folder}), std::nullopt);

    const auto records = fakes.wait_for(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].program, "editor");
    EXPECT_EQ(records[0].working_dir, folder);
    EXPECT_EQ(records[0].args, (std::vector<std::string>{"a b", "&x", "", "-n"}));
    // Started by an intermediate that is gone: never our child, so never our zombie.
    EXPECT_NE(records[0].parent_pid, getpid());
    // With no children left, waitpid fails and sets ECHILD.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(SpawnDetachedTest, StartFailuresAreReported) {
    TempDir scratch;
    LaunchFakes fakes(scratch, {"editor"});
    ostrel::testing::ScopedPath path(fakes.bin_dir().string());

    EXPECT_EQ(spawn_detached("no-such-editor", {}), "program not found");

    // A missing working folder is reported with the OS error text.
    auto missing_folder = spawn_detached("editor", {}, {{}, scratch.str() + "/missing"});
    ASSERT_TRUE(missing_folder);
    EXPECT_NE(missing_folder->find("No such file or directory"), std::string::npos)
        << *missing_folder;

    EXPECT_EQ(spawn_detached("editor", {std::string("a\0b", 3)}),
              "nul byte found in provided data");
    // None of the failed starts ran the program.
    EXPECT_TRUE(fakes.wait_for(0).empty());
}
