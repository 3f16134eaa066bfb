/*
 * Tests for the process runner behind git calls. Each test writes a shell script under a name such
 * as git into a temporary bin folder, ahead of /usr/bin and /bin on PATH. run_git,
 * run_git_keep_start, run_git_bytes and run_program are then checked against known output, exit
 * codes and stderr. Path checks and NUL refusal must fail before any process starts, which a
 * marker file written by the script would reveal.
 */
#include "git/runner.h"

#include <gtest/gtest.h>

#include "support/test_env.h"

using namespace ostrel::git;
using ostrel::testing::TempDir;

namespace {

// A fake program on PATH made of a shell script body.
void add_program(const TempDir& dir, const std::string& name, const std::string& body) {
    const auto path = dir.path() / "bin" / name;
    ostrel::testing::write_file(path, "#!/bin/sh\n" + body + "\n");
    // Without the owner's execute bit, the script could not be run from PATH.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

std::string path_with(const TempDir& dir) {
    // The fakes shadow real programs, while system tools such as touch, head and tr stay
    // reachable.
    return (dir.path() / "bin").string() + ":/usr/bin:/bin";
}

const ExecError& exec(const GitError& e) {
    return std::get<ExecError>(e);
}

}  // namespace

TEST(RunnerTest, OutputIsTrimmedOrKeepsItsStart) {
    TempDir dir;
    add_program(dir, "git", R"(printf ' M file.txt\n')");
    ostrel::testing::ScopedPath path(path_with(dir));
    // The same output three ways: run_git trims both ends, run_git_keep_start keeps the leading
    // space of the porcelain status line, and Trim::None keeps the line feed as well.
    EXPECT_EQ(*run_git("/repo", {"status"}), "M file.txt");
    EXPECT_EQ(*run_git_keep_start("/repo", {"status"}), " M file.txt");
    EXPECT_EQ(*run_program("git", {}, Trim::None), " M file.txt\n");
}

TEST(RunnerTest, ArgumentsArriveUnchangedAndThePathUntrimmed) {
    TempDir dir;
    add_program(dir, "git", R"(for a in "$@"; do printf '[%s]' "$a"; done)");
    ostrel::testing::ScopedPath path(path_with(dir));
    // The script brackets each argument. run_git puts -C and the path first, keeping its
    // surrounding blanks, and passes quotes, spaces and the empty string through as separate
    // arguments.
    EXPECT_EQ(*run_git(" /repo ", {"status", "a b", "'q\"", ""}),
              "[-C][ /repo ][status][a b]['q\"][]");
}

TEST(RunnerTest, FailuresCarryTheirTexts) {
    TempDir dir;
    add_program(dir, "git", "printf 'out\\n'; printf ' err \\n' >&2; exit 1");
    add_program(dir, "noexec-tool", "");
    std::filesystem::permissions(dir.path() / "bin" / "noexec-tool",
                                 std::filesystem::perms::owner_read);
    ostrel::testing::ScopedPath path(path_with(dir));

    auto failed = run_git("/repo", {"status"});
    ASSERT_FALSE(failed);
    // A nonzero exit gives a fixed message, and stderr is kept with its blanks and line feed.
    EXPECT_EQ(exec(failed.error()).message, "Command git failed");
    EXPECT_EQ(exec(failed.error()).stderr_text, " err \n");

    auto missing = run_program("ghq-missing-here", {"root"});
    EXPECT_EQ(exec(missing.error()).message,
              "Failed to execute ghq-missing-here: program not found");
    // A program that never started has no stderr text.
    EXPECT_EQ(exec(missing.error()).stderr_text, "");

    auto denied = run_program((dir.path() / "bin" / "noexec-tool").string(), {});
    // A file without execute permission fails at spawn, with the OS error text and its number in
    // the message.
    EXPECT_EQ(exec(denied.error()).message, "Failed to execute " +
                                                (dir.path() / "bin" / "noexec-tool").string() +
                                                ": Permission denied (os error 13)");
}

TEST(RunnerTest, FolderCheckComesBeforeAnyProcess) {
    TempDir dir;
    // touch leaves a marker for any run, so the final check proves that every refusal came before
    // a process started.
    add_program(dir, "git", "touch \"$0.ran\"");
    ostrel::testing::ScopedPath path(path_with(dir));
    // Paths are trimmed with Unicode white space before the checks, so U+3000 followed by a line
    // feed counts as empty and ' -C' counts as starting with '-'.
    const std::pair<std::string, std::string> cases[] = {
        {"", "Path cannot be empty"},
        {"   ", "Path cannot be empty"},
        {"\u3000\n", "Path cannot be empty"},
        {" -C", "Path cannot start with '-'"},
        {"--upload-pack=x", "Path cannot start with '-'"},
    };
    for (const auto& [arg, message] : cases) {
        auto result = run_git(arg, {"status"});
        ASSERT_FALSE(result) << arg;
        EXPECT_EQ(exec(result.error()).message, message);
        EXPECT_EQ(validate_repo_path(arg).ok(), false);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "bin" / "git.ran"));
    // validate_repo_path gives back the trimmed path, inner space kept, although run_git itself
    // passes the path untrimmed, as the arguments test shows.
    EXPECT_EQ(*validate_repo_path("  /a b  "), "/a b");
}

TEST(RunnerTest, NulInAnArgumentIsRefusedNotTruncated) {
    TempDir dir;
    add_program(dir, "git", "touch \"$0.ran\"");
    ostrel::testing::ScopedPath path(path_with(dir));
    // The explicit length of 11 keeps the bytes after the NUL. As a C string the argument would
    // end at the NUL, so the runner refuses it rather than pass a shortened one.
    auto result = run_git("/repo", {std::string("show\0--evil", 11)});
    ASSERT_FALSE(result);
    EXPECT_EQ(exec(result.error()).message,
              "Failed to execute git: nul byte found in provided data");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "bin" / "git.ran"));
}

TEST(RunnerTest, LargeStreamsAreDrainedTogetherAndDecodedLossily) {
    TempDir dir;
    // 2 MiB on stderr before anything on stdout: a runner reading one pipe at a time stalls.
    add_program(dir, "git",
                "head -c 2097152 /dev/zero | tr '\\0' e >&2; printf 'ok\\377'; "
                "head -c 2097152 /dev/zero | tr '\\0' o; exit ${FAIL:-0}");
    ostrel::testing::ScopedPath path(path_with(dir));
    auto ok = run_program("git", {});
    ASSERT_TRUE(ok);
    // 2 bytes for "ok", 3 bytes for the U+FFFD that replaces the single 0xFF byte, then 2097152
    // bytes of 'o'.
    EXPECT_EQ(ok->size(), 2u + 3u + 2097152u);
    EXPECT_EQ(ok->substr(0, 5), "ok\uFFFD");

    // FAIL=3 is set in this process before the call, so the child inherits it and exits 3 after
    // the same output; all 2 MiB of stderr stay in the error.
    setenv("FAIL", "3", 1);
    auto failed = run_program("git", {});
    unsetenv("FAIL");
    ASSERT_FALSE(failed);
    EXPECT_EQ(exec(failed.error()).stderr_text.size(), 2097152u);
}

TEST(RunnerTest, ChildHasEmptyStdinAndNoTerminal) {
    TempDir dir;
    add_program(dir, "git", "cat; cut -d' ' -f6 /proc/$$/stat; echo $$");
    ostrel::testing::ScopedPath path(path_with(dir));
    auto out = run_program("git", {});
    ASSERT_TRUE(out);
    // `cat` returned at once; the session id equals the child's own pid (own session).
    auto lines = std::string(*out);
    // cat printed nothing, so the first line is the session id and the second is the pid.
    auto nl = lines.find('\n');
    ASSERT_NE(nl, std::string::npos);
    EXPECT_EQ(lines.substr(0, nl), lines.substr(nl + 1));
}

// Given input reaches git's standard input whole, NUL bytes and all, however large.
TEST(RunnerTest, InputIsGitsStandardInput) {
    TempDir dir;
    // The script saves its stdin, prints the first 8 bytes on one line as od characters, then
    // prints the byte count.
    add_program(dir, "git",
                "cat > \"$0.in\"; head -c 8 \"$0.in\" | od -An -c | tr -s ' \\n' ' '; echo; "
                "wc -c < \"$0.in\"");
    ostrel::testing::ScopedPath path(path_with(dir));
    auto out = run_git_bytes("/r", {}, std::string("a\0b\0", 4));
    ASSERT_TRUE(out);
    // The four bytes a, NUL, b, NUL show as a \0 b \0 and the count is 4, so nothing stopped at
    // the first NUL.
    EXPECT_EQ(*out, " a \\0 b \\0 \n4\n");
    // 1 << 20 is 1048576 bytes, far beyond what a pipe holds at once, so the input must be written
    // while the child reads.
    auto large = run_git_bytes("/r", {}, std::string(1 << 20, 'x'));
    ASSERT_TRUE(large);
    EXPECT_TRUE(large->ends_with("\n1048576\n")) << large->substr(large->size() - 20);
}

TEST(RunnerTest, AMissingWorkingFolderIsNamedAsSuch) {
    ostrel::platform::SpawnOptions options;
    options.working_dir = "/no/such/folder";
    // The failure names the program, not the folder, together with the OS error for the missing
    // folder.
    auto result = run_program("sh", {"-c", "true"}, Trim::Both, options);
    ASSERT_FALSE(result);
    EXPECT_EQ(exec(result.error()).message,
              "Failed to execute sh: No such file or directory (os error 2)");
}
