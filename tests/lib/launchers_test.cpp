/*
 * Tests the launchers that open a path in the editor, a terminal or the file manager. The editor
 * and terminal tests make a LaunchFakes bin folder the only search path through ScopedPath, so a
 * launch either reaches a recorded fake or fails as program not found. only_launch then reads the
 * single launch record. The file manager goes through an AppHandle instead: RecordingOpener logs
 * which of its two operations was asked for and can be made to fail. Failures come back as
 * ExecError values whose message and stderr_text are checked.
 */
#include "lib/launchers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "support/launch_fakes.h"

namespace fs = std::filesystem;
using namespace ostrel::lib;
using ostrel::testing::LaunchFakes;
using ostrel::testing::LaunchRecord;
using ostrel::testing::ScopedPath;
using ostrel::testing::TempDir;

namespace {

const ostrel::git::ExecError& exec(const ostrel::git::GitError& e) {
    return std::get<ostrel::git::ExecError>(e);
}

std::string cwd() {
    return fs::current_path().string();
}

// Waits for the one expected launch, then a little longer to see that no other follows.
LaunchRecord only_launch(const LaunchFakes& fakes) {
    auto records = fakes.wait_for(1);
    // The pause gives a second, unwanted launch time to show up in the next read.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    records = fakes.wait_for(1);
    EXPECT_EQ(records.size(), 1u);
    // A default record when nothing came lets the caller's field checks fail instead of reading an
    // empty vector.
    return records.empty() ? LaunchRecord{} : records.front();
}

// An application handle that records which opener operation was asked for.
class RecordingOpener : public ostrel::lib::AppHandle {
  public:
    // With nullopt both operations succeed. Any text makes them fail with it, and that text comes
    // back as the error's stderr_text.
    std::optional<std::string> failure;
    std::vector<std::string> calls;
    std::string package_version() const override { return "0"; }
    [[noreturn]] void restart() override { std::abort(); }
    std::optional<std::string> open_folder(const std::string& path) override {
        calls.push_back("folder " + path);
        return failure;
    }
    std::optional<std::string> reveal_item(const std::string& path) override {
        calls.push_back("item " + path);
        return failure;
    }
};

}  // namespace

TEST(LaunchersTest, TheEditorGetsThePathAsOneArgumentNeverAsAnOption) {
    // A path starting with a dash gets ./ so the editor cannot read it as an option. A dash later
    // in the path, spaces and & pass unchanged in a single argument.
    const std::pair<std::string, std::string> cases[] = {
        {"/w/my app & co", "/w/my app & co"},
        {"-n", "./-n"},
        {"--goto=x", "./--goto=x"},
        {"rel/-x", "rel/-x"},
    };
    for (const auto& [path, argument] : cases) {
        TempDir scratch;
        LaunchFakes fakes(scratch, {"code"});
        ScopedPath only_fakes(fakes.bin_dir().string());
        ASSERT_TRUE(open_in_editor(path));
        const auto launch = only_launch(fakes);
        EXPECT_EQ(launch.program, "code");
        EXPECT_EQ(launch.args, std::vector<std::string>{argument}) << path;
        EXPECT_EQ(launch.working_dir, cwd());
    }
}

TEST(LaunchersTest, AMissingEditorIsReported) {
    TempDir scratch;
    LaunchFakes fakes(scratch, {});
    ScopedPath only_fakes(fakes.bin_dir().string());
    auto failed = open_in_editor("/w");
    ASSERT_FALSE(failed);
    EXPECT_EQ(exec(failed.error()).message, "Failed to open VSCode");
    EXPECT_EQ(exec(failed.error()).stderr_text, "program not found");
}

TEST(LaunchersTest, TheTerminalChainStartsTheFirstPresentInTheFolder) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"x-terminal-emulator", "gnome-terminal", "xterm"}, "x-terminal-emulator"},
        {{"gnome-terminal", "xterm"}, "gnome-terminal"},
        {{"xterm"}, "xterm"},
    };
    for (const auto& [present, expected] : cases) {
        TempDir scratch;
        LaunchFakes fakes(scratch, present);
        ScopedPath only_fakes(fakes.bin_dir().string());
        // The folder's name starts with a dash, yet it is passed only as the working folder, never
        // as an argument.
        const fs::path folder = scratch.path() / "-wt";
        fs::create_directories(folder);
        ASSERT_TRUE(open_in_terminal(folder.string()));
        const auto launch = only_launch(fakes);
        EXPECT_EQ(launch.program, expected);
        EXPECT_EQ(launch.working_dir, folder.string());
        EXPECT_TRUE(launch.args.empty());
    }
}

TEST(LaunchersTest, TheTerminalReportsTheLastFailure) {
    TempDir scratch;
    {
        LaunchFakes fakes(scratch, {});
        ScopedPath only_fakes(fakes.bin_dir().string());
        auto none = open_in_terminal(scratch.str());
        ASSERT_FALSE(none);
        EXPECT_EQ(exec(none.error()).message, "Failed to open Terminal");
        EXPECT_EQ(exec(none.error()).stderr_text, "program not found");
    }
    TempDir other;
    LaunchFakes fakes(other, {"gnome-terminal", "xterm"});
    ScopedPath only_fakes(fakes.bin_dir().string());
    // With a missing folder the system's error text comes back. wait_for(0) being empty shows that
    // no fake was launched.
    auto missing_folder = open_in_terminal(scratch.str() + "/missing");
    ASSERT_FALSE(missing_folder);
    EXPECT_EQ(exec(missing_folder.error()).message, "Failed to open Terminal");
    EXPECT_NE(exec(missing_folder.error()).stderr_text.find("No such file or directory"),
              std::string::npos);
    EXPECT_TRUE(fakes.wait_for(0).empty());
}

TEST(LaunchersTest, TheFileManagerOpensFoldersAndShowsEverythingElse) {
    TempDir scratch;
    const fs::path folder = scratch.path() / "dir";
    const fs::path file = folder / "a.txt";
    ostrel::testing::write_file(file, "a");
    fs::create_directory_symlink(folder, scratch.path() / "link");
    // Folders are opened, a symbolic link to a folder included. Files and paths that do not exist
    // are revealed. The path is handed over unchanged.
    const std::pair<fs::path, std::string> cases[] = {
        {folder, "folder "},
        {scratch.path() / "link", "folder "},
        {file, "item "},
        {scratch.path() / "missing", "item "},
    };
    for (const auto& [path, operation] : cases) {
        RecordingOpener opener;
        ASSERT_TRUE(open_in_file_manager(path.string(), opener));
        EXPECT_EQ(opener.calls, std::vector<std::string>{operation + path.string()});
    }

    RecordingOpener failing;
    failing.failure = "no such item";
    auto failed = open_in_file_manager(file.string(), failing);
    ASSERT_FALSE(failed);
    EXPECT_EQ(exec(failed.error()).message, "Failed to open file manager");
    EXPECT_EQ(exec(failed.error()).stderr_text, "no such item");
}
