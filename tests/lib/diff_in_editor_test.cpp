/*
 * Drives lib::open_file_diff_in_editor against a real git repository and a recording fake of the
 * `code` program. It then checks the three arguments the fake received and the bytes of each side
 * file written into platform::diff_dir(). SetUp points XDG_RUNTIME_DIR at the scratch folder
 * before asking for the diff folder, makes two commits and remembers both hashes. diff_args is the
 * shared path: it opens one diff, waits for exactly one launch record and returns its arguments.
 * Refusals are checked by the ExecError text and by what was or was not written or launched.
 */
#include "lib/diff_in_editor.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "platform/diff_dir.h"
#include "support/launch_fakes.h"

namespace fs = std::filesystem;
using namespace ostrel;
namespace ot = ostrel::testing;
using git::DiffRequest;
using ot::sh;
using ot::TempDir;

namespace {

// Holds a CRLF, a 0xff byte and an embedded NUL, so the length of 10 must be given explicitly; a
// copy that treated the sides as text or stopped at NUL would not compare equal.
const std::string kModifiedBytes("two\r\n\xff\x00end", 10);

// Reads the whole file as raw bytes so CR and NUL compare exactly; a file that cannot be opened
// reads as an empty string.
std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A repository with two commits (the second modifies, adds, deletes and renames), recording
// fakes of the editor first on PATH and the diff folder in a private run-time folder.
class DiffTest : public ::testing::Test {
  protected:
    TempDir scratch;
    // Built from scratch, so scratch must be declared above it: members are initialized in
    // declaration order.
    std::string repo = (scratch.path() / "repo").string();
    // Puts a recording fake named `code` in a bin folder of its own; the next member puts that
    // folder first on PATH for the fixture's lifetime, so the editor launch reaches the fake while
    // git still resolves from /usr/bin or /bin.
    ot::LaunchFakes fakes{scratch, {"code"}};
    ot::ScopedPath path{fakes.bin_dir().string() + ":/usr/bin:/bin"};
    fs::path diff_dir;
    std::string first, second;

    void SetUp() override {
        // Must come before platform::diff_dir() so that the diff folder is placed under the
        // scratch folder; TearDown unsets it again.
        setenv("XDG_RUNTIME_DIR", scratch.str().c_str(), 1);
        diff_dir = platform::diff_dir();
        fs::create_directories(repo);
        ot::write_file(repo + "/src/a.txt", "one\n");
        ot::write_file(repo + "/old/a.txt", "old\n");
        ot::write_file(repo + "/del.txt", "gone\n");
        // A name with '&' shows that working-tree names reach the editor unquoted and unchanged.
        ot::write_file(repo + "/a&b.txt", "amp\n");
        sh("git init -q && git add -A && git commit -q -m first", repo);
        // After this, the left side of the modified row is "one\n" and the right side is
        // kModifiedBytes.
        ot::write_file(repo + "/src/a.txt", kModifiedBytes);
        ot::write_file(repo + "/added.txt", "new\n");
        // Makes the second commit: old/a.txt is renamed to new/b.txt with its content unchanged,
        // del.txt is deleted and added.txt is added.
        sh("mkdir new && git mv old/a.txt new/b.txt && git rm -q del.txt && git add -A && "
           "git commit -q -m second",
           repo);
        // first is the root commit and second is its only child.
        first = head("HEAD~1");
        second = head("HEAD");
    }
    void TearDown() override { unsetenv("XDG_RUNTIME_DIR"); }

    std::string head(const std::string& rev) {
        std::string out = sh("git rev-parse " + rev, repo);
        // Drops the last character, which is the newline rev-parse prints after the hash.
        return out.substr(0, out.size() - 1);
    }

    // On failure the EXPECTs record the cause and an empty vector comes back, so a caller's
    // ASSERT_EQ on the size stops there instead of indexing past the end.
    std::vector<std::string> diff_args(const DiffRequest& request) {
        auto opened = lib::open_file_diff_in_editor(request);
        EXPECT_TRUE(opened) << git::fmt_git_error(opened.error());
        auto records = fakes.wait_for(1);
        EXPECT_EQ(records.size(), 1u);
        return records.empty() ? std::vector<std::string>{} : records.front().args;
    }
};

// One row: the request and the two sides expected (a side file's name and bytes, or the
// working file when the name is empty).
struct Row {
    std::string hash, status, file;
    // The path before a rename, passed in the request; when empty, the opener has to work out the
    // left side without it.
    std::optional<std::string> old_path;
    // An empty new_name means the right side is the repository's own working file rather than a
    // copy.
    std::string old_name, old_bytes, new_name, new_bytes;
};

}  // namespace

TEST_F(DiffTest, EachRowWritesItsSideFilesByteForByte) {
    // Side files take the first seven characters of the hash as a prefix, e.g. "<7
    // chars>_parent_a.txt" on the left and "<7 chars>_a.txt" on the right for src/a.txt.
    const std::string s = second.substr(0, 7);
    // Naming patterns: a commit's left side is "_parent_" plus the base name. "added" uses an
    // "empty_" left side and "deleted" uses a "deleted_" right side. A rename without old_path has
    // an empty left side, because new/b.txt did not exist in the parent. WORKING_TREE compares a
    // "HEAD_" copy with the working file. Hashes and files that name no object give empty sides
    // rather than an error. The last row keeps a two-byte UTF-8 character whole in the prefix,
    // which is eight bytes there.
    const Row rows[] = {
        {second,
         "modified",
         "src/a.txt",
         {},
         s + "_parent_a.txt",
         "one\n",
         s + "_a.txt",
         kModifiedBytes},
        {second, "added", "added.txt", {}, "empty_added.txt", "", s + "_added.txt", "new\n"},
        {second, "deleted", "del.txt", {}, s + "_parent_del.txt", "gone\n", "deleted_del.txt", ""},
        {second, "renamed", "new/b.txt", "old/a.txt", s + "_parent_b.txt", "old\n", s + "_b.txt",
         "old\n"},
        {second, "renamed", "new/b.txt", {}, s + "_parent_b.txt", "", s + "_b.txt", "old\n"},
        {second,
         "untracked",
         "added.txt",
         {},
         s + "_parent_added.txt",
         "",
         s + "_added.txt",
         "new\n"},
        // A root commit has no parent: its left side is empty.
        {first,
         "modified",
         "src/a.txt",
         {},
         first.substr(0, 7) + "_parent_a.txt",
         "",
         first.substr(0, 7) + "_a.txt",
         "one\n"},
        {"WORKING_TREE", "modified", "a&b.txt", {}, "HEAD_a&b.txt", "amp\n", "", ""},
        {"WORKING_TREE", "untracked", "u.txt", {}, "empty_u.txt", "", "", ""},
        {"WORKING_TREE", "added", "u.txt", {}, "empty_u.txt", "", "", ""},
        {"WORKING_TREE",
         "deleted",
         "src/a.txt",
         {},
         "HEAD_a.txt",
         kModifiedBytes,
         "deleted_a.txt",
         ""},
        {"WORKING_TREE", "renamed", "moved/c.txt", "new/b.txt", "HEAD_old_c.txt", "old\n", "", ""},
        {"abc", "modified", "", {}, "abc_parent_file", "", "abc_file", ""},
        {"abcdef\xc3\xa9xyz",
         "modified",
         "x/..",
         {},
         "abcdef\xc3\xa9_parent_file",
         "",
         "abcdef\xc3\xa9_file",
         ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.status + " " + row.file);
        // Clears earlier launches so that wait_for(1) only sees this row's.
        fakes.clear();
        const auto args = diff_args({repo, row.hash, row.file, row.old_path, row.status});
        // The editor always gets "--diff", then the left path, then the right path.
        ASSERT_EQ(args.size(), 3u);
        EXPECT_EQ(args[0], "--diff");
        EXPECT_EQ(args[1], (diff_dir / row.old_name).string());
        EXPECT_EQ(read(args[1]), row.old_bytes);
        if (row.new_name.empty()) {
            // The working file is passed by its path in the repository, even when it does not
            // exist, as with moved/c.txt.
            EXPECT_EQ(args[2], (fs::path(repo) / row.file).string());
        } else {
            EXPECT_EQ(args[2], (diff_dir / row.new_name).string());
            EXPECT_EQ(read(args[2]), row.new_bytes);
        }
    }
}

TEST_F(DiffTest, HashesThatWouldLeadOutOrActAsOptionsAreRefused) {
    // A '/' in the hash is refused before any side file is written, so the diff folder stays
    // empty.
    auto dotted = lib::open_file_diff_in_editor({repo, "../../x", "a.txt", {}, "added"});
    ASSERT_FALSE(dotted);
    EXPECT_EQ(std::get<git::ExecError>(dotted.error()).message, "Commit hash cannot contain '/'");
    EXPECT_TRUE(fs::is_empty(diff_dir));

    // A hash starting with '-' passes the '/' check. It is refused with empty stderr text, but
    // only after the "added" row's empty left side has been written.
    auto dashed = lib::open_file_diff_in_editor({repo, "--output=x", "a.txt", {}, "added"});
    ASSERT_FALSE(dashed);
    EXPECT_EQ(std::get<git::ExecError>(dashed.error()).message, "Revision cannot start with '-'");
    EXPECT_EQ(std::get<git::ExecError>(dashed.error()).stderr_text, "");
    EXPECT_TRUE(fs::exists(diff_dir / "empty_a.txt"));  // the left side came first

    // A repository path of only spaces counts as empty, and nothing is launched.
    auto no_repo = lib::open_file_diff_in_editor({"  ", "WORKING_TREE", "a.txt", {}, "modified"});
    ASSERT_FALSE(no_repo);
    EXPECT_EQ(std::get<git::ExecError>(no_repo.error()).message, "Path cannot be empty");
    EXPECT_TRUE(fakes.wait_for(0).empty());
}

TEST_F(DiffTest, PathsReachTheEditorAsPathsAndLinksAreNotFollowed) {
    // A working file under a folder named like an option stays a path.
    auto args = diff_args({"-repo", "WORKING_TREE", "u.txt", {}, "untracked"});
    ASSERT_EQ(args.size(), 3u);
    EXPECT_EQ(args[2], "./-repo/u.txt");

    const fs::path outside = scratch.path() / "outside.txt";
    ot::write_file(outside, "precious");
    // A symlink planted at the left side's name must be replaced, not written through: its target
    // keeps its bytes and a regular file takes its place.
    fs::create_symlink(outside, diff_dir / "HEAD_a.txt");
    fakes.clear();
    args = diff_args({repo, "WORKING_TREE", "src/a.txt", {}, "modified"});
    EXPECT_EQ(read(outside), "precious");
    EXPECT_FALSE(fs::is_symlink(diff_dir / "HEAD_a.txt"));
    // HEAD's src/a.txt is kModifiedBytes because the second commit changed it.
    EXPECT_EQ(read(diff_dir / "HEAD_a.txt"), kModifiedBytes);
}

// A working-tree name listed with U+FFFD for bytes that are not UTF-8 stands for no file, or
// another one: refused before anything is written or started. A name that really holds
// U+FFFD opens as any other.
TEST_F(DiffTest, AWorkingTreeNameListedLossilyIsRefused) {
    const std::string fffd = "\xEF\xBF\xBD";
    // Two working files whose names differ only in the byte after "u": one is not UTF-8 and one
    // truly holds U+FFFD, so the lossy name matches both.
    ot::write_file(repo + "/u\xFF.txt", "not UTF-8");
    ot::write_file(repo + "/u" + fffd + ".txt", "a real U+FFFD");
    auto refused =
        lib::open_file_diff_in_editor({repo, "WORKING_TREE", "u" + fffd + ".txt", {}, "untracked"});
    ASSERT_FALSE(refused);
    EXPECT_EQ(std::get<git::ExecError>(refused.error()).message,
              "File name is not valid UTF-8: u" + fffd + ".txt");
    EXPECT_TRUE(fakes.wait_for(0).empty());

    // With no non-UTF-8 sibling, a name holding U+FFFD is accepted and passed on as the working
    // file.
    ot::write_file(repo + "/only" + fffd + ".txt", "a real U+FFFD alone");
    auto args = diff_args({repo, "WORKING_TREE", "only" + fffd + ".txt", {}, "untracked"});
    ASSERT_EQ(args.size(), 3u);
    EXPECT_EQ(args[2], repo + "/only" + fffd + ".txt");
}

TEST_F(DiffTest, FailuresCarryTheirTexts) {
    // A diff folder that is not ours is never written into.
    const fs::path elsewhere = scratch.path() / "elsewhere";
    fs::create_directories(elsewhere);
    // diff_dir becomes a link to another folder; the first side file's creation fails and the
    // link's target stays empty.
    fs::create_directory_symlink(elsewhere, diff_dir);
    auto refused = lib::open_file_diff_in_editor({repo, "WORKING_TREE", "u.txt", {}, "untracked"});
    ASSERT_FALSE(refused);
    // rfind at position 0 checks only the message's prefix, since the rest carries the failure's
    // details.
    EXPECT_EQ(std::get<git::ExecError>(refused.error())
                  .message.rfind("空の一時ファイル作成に失敗しました: ", 0),
              0u);
    EXPECT_TRUE(fs::is_empty(elsewhere));
    // Removes only the link, so later calls can create a real diff folder again.
    fs::remove(diff_dir);

    // PATH now holds only the fake bin folder; with the fake editor removed below, neither git nor
    // the editor can be found.
    ot::ScopedPath no_programs(fakes.bin_dir().string());
    fs::remove(fakes.bin_dir() / "code");
    // A commit side needs git to read the object, so this fails at that step and carries "program
    // not found" as stderr.
    auto no_git = lib::open_file_diff_in_editor({repo, second, "src/a.txt", {}, "modified"});
    ASSERT_FALSE(no_git);
    EXPECT_EQ(std::get<git::ExecError>(no_git.error()).message,
              "Gitオブジェクトの取得に失敗しました: program not found");
    EXPECT_EQ(std::get<git::ExecError>(no_git.error()).stderr_text, "program not found");

    // A working-tree "added" row needs no git: its empty left side is written first and then the
    // editor launch fails.
    auto no_editor = lib::open_file_diff_in_editor({repo, "WORKING_TREE", "u.txt", {}, "added"});
    ASSERT_FALSE(no_editor);
    EXPECT_EQ(std::get<git::ExecError>(no_editor.error()).message,
              "VS Code (code コマンド) の起動に失敗しました。VS Code "
              "がインストールされ、PATH に登録されていることを確認してください。");
    EXPECT_EQ(std::get<git::ExecError>(no_editor.error()).stderr_text, "program not found");
    EXPECT_TRUE(fs::exists(diff_dir / "empty_u.txt"));
}

// The working tree is compared with the committed file as a checkout writes it: line ends
// converted, clean/smudge filters run. The two sides then differ only in the line git's own
// diff shows.
TEST_F(DiffTest, TheWorkingTreeIsComparedWithTheCommittedFileAsCheckedOut) {
    const std::string filtered = (scratch.path() / "filtered").string();
    fs::create_directories(filtered);
    // text.txt gets CRLF endings from autocrlf, and secret.txt also passes through a clean/smudge
    // filter.
    ot::write_file(filtered + "/.gitattributes", "secret.txt filter=rot13\n");
    ot::write_file(filtered + "/text.txt", "one\ntwo\nthree\n");
    ot::write_file(filtered + "/secret.txt", "Hello\nWorld\nAgain\n");
    // Deleting and checking out again rewrites both files through smudge and CRLF conversion, so
    // the working copies differ from the stored blobs.
    sh("git init -q && git config core.autocrlf true && "
       "git config filter.rot13.clean 'tr A-Za-z N-ZA-Mn-za-m' && "
       "git config filter.rot13.smudge 'tr A-Za-z N-ZA-Mn-za-m' && git add -A && "
       "git commit -q -m first && rm text.txt secret.txt && git checkout -q -- .",
       filtered);
    for (const std::string file : {"text.txt", "secret.txt"}) {
        SCOPED_TRACE(file);
        const std::string working = filtered + "/" + file;
        const std::string checked_out = read(working);
        ASSERT_NE(checked_out.find("\r\n"), std::string::npos);
        std::string changed = checked_out;
        // Replaces the first line's text up to its CR with "first", e.g. "one\r\ntwo\r\n..."
        // becomes "first\r\ntwo\r\n...".
        changed.replace(0, changed.find('\r'), "first");
        ot::write_file(working, changed);
        // git's own diff sees exactly one line changed, so any other difference between the sides
        // would come from comparing raw blobs.
        ASSERT_EQ(sh("git diff --numstat -- " + file, filtered), "1\t1\t" + file + "\n");

        fakes.clear();
        const auto args = diff_args({filtered, "WORKING_TREE", file, {}, "modified"});
        ASSERT_EQ(args.size(), 3u);
        // The left side must equal the bytes as checked out before the edit, not the stored blob.
        EXPECT_EQ(read(args[1]), checked_out);
        EXPECT_EQ(args[2], working);
    }
}
