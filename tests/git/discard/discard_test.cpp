/*
 * Checks discard_working_tree_files and check_discard_path against real repositories, which are
 * built in a TempDir with shell commands: path refusals, restoring tracked files with one git
 * restore run, splitting a failing run, failures of a required filter, deletion of untracked files
 * and folders, links, names that are not UTF-8, renames, submodules, stale listings, verification
 * on disk, and very long paths. Each target pairs a path with a flag that is true for an untracked
 * row, and each test compares the succeeded and failed lists, git status and file contents.
 * LoggedGit puts a logging git first on PATH, so tests can count the restore runs a discard makes.
 */
#include "git/discard/discard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>

#include "git/commit_detail.h"
#include "support/test_env.h"

using namespace ostrel::git;
namespace fs = std::filesystem;
using ostrel::platform::Removal;
using ostrel::testing::sh;
using ostrel::testing::TempDir;
using ostrel::testing::write_file;

namespace {

// A git on PATH that logs each run's arguments before running the real one.
class LoggedGit {
  public:
    // dir_ is declared before path_, so it already exists when path_with_only uses it. This
    // initializer replaces the `{""}` default on path_, which LoggedGit therefore never uses.
    LoggedGit()
        : path_(ostrel::testing::path_with_only(dir_, {"sh", "cat"}, {dir_.path() / "bin"})) {
        // The wrapper appends its arguments to git.log and then execs /usr/bin/git with the same
        // arguments, so git's output and exit status are unchanged.
        write_file(dir_.path() / "bin" / "git", "#!/bin/sh\necho \"$*\" >> '" + log().string() +
                                                    "'\nexec /usr/bin/git \"$@\"\n");
        // The permissions are replaced by owner_all, which gives the owner execute permission;
        // without it the wrapper could not be run as a command.
        fs::permissions(dir_.path() / "bin" / "git", fs::perms::owner_all);
    }
    // The log file appears only once some git run has written to it;
    // AnUnusableFolderFailsEveryFile uses its absence as proof that git never started.
    fs::path log() const { return dir_.path() / "git.log"; }
    // The arguments of each restore run.
    std::vector<std::string> restore_runs() const {
        std::vector<std::string> runs;
        // If no git ran, the file is missing and the stream fails, so getline reads nothing and
        // the list comes back empty.
        std::ifstream in(log());
        for (std::string line; std::getline(in, line);)
            if (line.find(" restore ") != std::string::npos)
                runs.push_back(line);
        return runs;
    }

  private:
    TempDir dir_;
    ostrel::testing::ScopedPath path_{""};
};

// Every path gets the flag false, the one the other tests use for rows git tracks.
std::vector<DiscardFileTarget> tracked(const std::vector<std::string>& paths) {
    std::vector<DiscardFileTarget> targets;
    for (const auto& p : paths)
        targets.push_back({p, false});
    return targets;
}

// One "path => error" line for each failure, in result order; the text is empty when nothing
// failed, so tests compare it with "".
std::string failures(const DiscardResult& result) {
    std::string out;
    for (const auto& f : result.failed)
        out += f.path + " => " + f.error + "\n";
    return out;
}

std::string status(const TempDir& repo) {
    // -uall names each untracked file instead of its folder, so a file left deep inside a folder
    // still shows up; empty output means a clean worktree.
    return sh("git status --porcelain -uall", repo.path());
}

}  // namespace

TEST(DiscardTest, PathChecks) {
    // Whitespace alone counts as empty. Drive-letter, UNC and "//" forms are absolute, while a
    // single leading slash or backslash and "C:x" are refused as invalid components. A .git
    // component is refused at any depth, and " a " passes, so surrounding spaces are kept.
    const std::pair<std::string, std::string> cases[] = {
        {"", "File path cannot be empty"},
        {"   ", "File path cannot be empty"},
        {"C:\\x", "Absolute path is not allowed: C:\\\\x"},
        {"\\\\server\\share\\x", "Absolute path is not allowed: \\\\\\\\server\\\\share\\\\x"},
        {"//x", "Absolute path is not allowed: //x"},
        {"\\x", "Invalid path component in: \\\\x"},
        {"/x", "Invalid path component in: /x"},
        {"C:x", "Invalid path component in: C:x"},
        {"a/../b", "Path traversal is not allowed: a/../b"},
        {"a\\..", "Path traversal is not allowed: a\\\\.."},
        {".", "Path names the worktree folder itself: ."},
        {"./", "Path names the worktree folder itself: ./"},
        {".git", "Path inside .git is not allowed: .git"},
        {"./.git/config", "Path inside .git is not allowed: ./.git/config"},
        {"sub/.git/HEAD", "Path inside .git is not allowed: sub/.git/HEAD"},
        {"./a.txt", ""},
        {"a/.gitignore", ""},
        {" a ", ""},
    };
    for (const auto& [path, message] : cases) {
        auto refusal = check_discard_path(path);
        // Expected messages show each backslash doubled: the source "C:\\x" is the text C:\x, and
        // it must render as C:\\x.
        const std::string expected =
            message.empty() ? "" : "ExecError { message: \"" + message + "\", stderr: \"\" }";
        // An empty expected string means the path must pass; an unexpected refusal shows up as
        // non-empty text.
        EXPECT_EQ(refusal ? fmt_git_error(*refusal) : "", expected) << path;
    }
}

TEST(DiscardTest, RefusedTargetsLeaveTheWorktreeUntouched) {
    TempDir repo;
    // '*.txt' is a file literally named with a star; tee writes "changed" into the three committed
    // files.
    sh("git init -q . && echo a > a.txt && echo s > '*.txt' && mkdir sub && echo b > sub/b.txt && "
       "git add . && git commit -q -m base && echo changed | tee a.txt sub/b.txt '*.txt' && "
       "echo new > new.txt",
       repo.path());
    const std::string before = status(repo);
    const std::string head = sh("git rev-parse HEAD", repo.path());
    // Each target breaks a different rule, under both flags: the root given as "." and "./", a
    // traversal that ends at the root, .git and a path in it, "/", and the empty path.
    auto result = discard_working_tree_files(repo.str(), {{".", false},
                                                          {"./", true},
                                                          {"sub/..", false},
                                                          {".git", true},
                                                          {".git/HEAD", true},
                                                          {"/", true},
                                                          {"", false}});
    EXPECT_TRUE(result.succeeded.empty());
    // Seven targets give seven failures; none of them is merged or dropped.
    EXPECT_EQ(result.failed.size(), 7u);
    EXPECT_EQ(status(repo), before);
    // HEAD is compared as well, so the refusals also leave history untouched.
    EXPECT_EQ(sh("git rev-parse HEAD", repo.path()), head);

    // A pattern-like name restores only the file of that name.
    result = discard_working_tree_files(repo.str(), tracked({"*.txt"}));
    // If the name were taken as a glob, a.txt and sub/b.txt would be restored too; the status
    // below shows that both still have their edits.
    EXPECT_EQ(result.succeeded, std::vector<std::string>{"*.txt"});
    EXPECT_EQ(status(repo), " M a.txt\n M sub/b.txt\n?? new.txt\n");
}

TEST(DiscardTest, TrackedFilesAreRestoredInOneRun) {
    TempDir repo;
    // 120 committed files, each with an edit.
    sh("git init -q . && i=0; while [ $i -lt 120 ]; do i=$((i+1)); echo $i > f$i.txt; done && "
       "git add . && git commit -q -m base && for f in f*.txt; do echo x >> $f; done",
       repo.path());
    std::vector<std::string> paths;
    // The paths are listed from 120 down to 1, and succeeded must keep that same order, not a
    // sorted one.
    for (int i = 120; i >= 1; --i)
        paths.push_back("f" + std::to_string(i) + ".txt");

    // Created after the setup, so the log holds only the discard's git runs.
    LoggedGit git;
    auto result = discard_working_tree_files(repo.str(), tracked(paths));
    EXPECT_EQ(result.succeeded, paths);
    EXPECT_TRUE(result.failed.empty());
    const auto runs = git.restore_runs();
    ASSERT_EQ(runs.size(), 1u);
    // The paths go to git on standard input, separated by NUL bytes, so even 120 of them make a
    // single run.
    EXPECT_NE(runs[0].find("--pathspec-from-file=- --pathspec-file-nul"), std::string::npos)
        << runs[0];
    EXPECT_EQ(status(repo), "");
}

TEST(DiscardTest, AFailedRunIsSplitToFindThePathThatFailed) {
    TempDir repo;
    sh("git init -q . && i=0; while [ $i -lt 49 ]; do i=$((i+1)); echo $i > f$i.txt; done && "
       "git add . && git commit -q -m base && for f in f*.txt; do echo x >> $f; done",
       repo.path());
    std::vector<std::string> paths;
    for (int i = 1; i <= 49; ++i)
        paths.push_back("f" + std::to_string(i) + ".txt");
    // The failing path sits at index 20 of the 50 targets, neither first nor last.
    paths.insert(paths.begin() + 20, "unknown.txt");

    LoggedGit git;
    auto result = discard_working_tree_files(repo.str(), tracked(paths));
    // The whole run, then two halves on each of at most six levels.
    EXPECT_LE(git.restore_runs().size(), 13u);
    // An empty status afterwards shows that every known file was restored by one of the split
    // runs.
    EXPECT_EQ(result.succeeded.size(), 49u);
    ASSERT_EQ(result.failed.size(), 1u);
    EXPECT_EQ(result.failed[0].path, "unknown.txt");
    // The failure carries git's own stderr, beginning with its pathspec error.
    EXPECT_TRUE(result.failed[0].error.starts_with(
        "ExecError { message: \"Command git failed\", stderr: \"error: pathspec 'unknown.txt'"))
        << result.failed[0].error;
    EXPECT_EQ(status(repo), "");
}

// Git's restore stops at the first file whose required filter fails; the others whose filter
// fails are found together, not by starting git again for each of them.
TEST(DiscardTest, FilesWhoseRequiredFilterFailsAreFoundTogether) {
    TempDir repo;
    // 30 good and 30 bad files, all edited. The attribute line goes into .git/info/attributes, so
    // status shows no new file; a smudge command of `false` with required set makes writing any
    // bad file fail.
    sh("git init -q . && i=0; while [ $i -lt 30 ]; do i=$((i+1)); echo $i > f$i.txt; "
       "echo $i > bad$i.txt; done && git add . && git commit -q -m base && "
       "for f in *.txt; do echo edit >> $f; done && git config filter.bad.clean cat && "
       "git config filter.bad.smudge false && git config filter.bad.required true && "
       "echo 'bad* filter=bad' > .git/info/attributes",
       repo.path());
    std::vector<std::string> paths, good, bad;
    for (int i = 1; i <= 30; ++i) {
        good.push_back("f" + std::to_string(i) + ".txt");
        bad.push_back("bad" + std::to_string(i) + ".txt");
        // Targets alternate f1, bad1, f2, bad2, ..., so a bad file comes right after the first
        // good one.
        paths.insert(paths.end(), {good.back(), bad.back()});
    }

    DiscardResult result;
    {
        // Scoped to this block, so the status and cat checks below are not logged.
        LoggedGit git;
        result = discard_working_tree_files(repo.str(), tracked(paths));
        // 60 targets with 30 failing files take at most three restore runs, where finding them one
        // restart at a time would take about 30.
        EXPECT_LE(git.restore_runs().size(), 3u);
    }
    // The good files keep their target order; each bad one fails with a reason naming it before ":
    // smudge filter bad failed".
    EXPECT_EQ(result.succeeded, good);
    ASSERT_EQ(result.failed.size(), bad.size()) << failures(result);
    for (std::size_t i = 0; i < bad.size(); ++i) {
        EXPECT_EQ(result.failed[i].path, bad[i]);
        EXPECT_NE(result.failed[i].error.find(bad[i] + ": smudge filter bad failed"),
                  std::string::npos)
            << result.failed[i].error;
    }
    std::string modified;
    for (const std::string& path : bad)
        modified += " M " + path + "\n";
    // Both sides are sorted, so the order of status lines does not matter: exactly the 30 bad
    // files remain modified.
    EXPECT_EQ(sh("git status --porcelain | sort", repo.path()),
              sh("printf '" + modified + "' | sort"));
    // A file git could not write keeps its edited content.
    EXPECT_EQ(sh("cat bad7.txt", repo.path()), "7\nedit\n");
}

TEST(DiscardTest, UntrackedAndNewlyAddedFilesAreDeleted) {
    TempDir repo;
    sh("git init -q . && echo a > a.txt && git add a.txt && git commit -q -m base && "
       "echo u > untracked.txt && mkdir -p folder/deep && touch folder/1 folder/deep/2 && "
       "echo n > staged.txt && mkdir keep && echo k > keep/staged-in-folder.txt && "
       "git add staged.txt keep/staged-in-folder.txt",
       repo.path());
    // "folder/" takes its nested files with it. staged.txt and keep/... are flagged false because
    // the index holds them. already-gone.txt names nothing on disk, yet it counts as succeeded.
    auto result = discard_working_tree_files(repo.str(), {{"untracked.txt", true},
                                                          {"folder/", true},
                                                          {"staged.txt", false},
                                                          {"keep/staged-in-folder.txt", false},
                                                          {"already-gone.txt", true}});
    EXPECT_EQ(failures(result), "");
    EXPECT_EQ(result.succeeded,
              (std::vector<std::string>{"untracked.txt", "folder/", "staged.txt",
                                        "keep/staged-in-folder.txt", "already-gone.txt"}));
    // The empty status shows the added files are gone from both the index and the disk.
    EXPECT_EQ(status(repo), "");
    // keep remains, although the discard removed the only file in it.
    EXPECT_TRUE(fs::exists(repo.path() / "keep"));
}

// Names that are not UTF-8 are listed with U+FFFD in place of their bytes: such a listed name
// reaches no file, or another file whose name really holds U+FFFD. It is refused and nothing
// is touched; a name that really holds U+FFFD, alone, is discarded as any other.
TEST(DiscardTest, ANameListedLossilyIsRefusedAndTouchesNothing) {
    TempDir repo;
    // The UTF-8 encoding of U+FFFD, which the listing puts in place of bytes that are not UTF-8.
    const std::string fffd = "\xEF\xBF\xBD";
    // Written before git init, then committed, so a name that is not UTF-8 is tracked.
    write_file(repo.path() / "tracked\xFE.txt", "committed");
    sh("git init -q . && git add . && git commit -q -m base", repo.path());
    write_file(repo.path() / "tracked\xFE.txt", "changed");
    write_file(repo.path() / "a\xFF.txt", "untracked, not UTF-8");
    write_file(repo.path() / ("a" + fffd + ".txt"), "untracked, a real U+FFFD");
    write_file(repo.path() / "folder\xC0" / "in.txt", "in a folder not UTF-8");
    write_file(repo.path() / ("only" + fffd + ".txt"), "a real U+FFFD alone");
    // Each lossy name stands for a real file with other bytes, and the second one also exists for
    // real, so acting on it would delete the wrong file.
    const std::vector<std::string> lossy = {"tracked" + fffd + ".txt", "a" + fffd + ".txt",
                                            "folder" + fffd + "/in.txt"};
    auto result = discard_working_tree_files(
        repo.str(),
        {{lossy[0], false}, {lossy[1], true}, {lossy[2], true}, {"only" + fffd + ".txt", true}});
    std::string expected_failures;
    for (const std::string& path : lossy)
        expected_failures += path + R"( => ExecError { message: "File name is not valid UTF-8: )" +
                             path + R"(", stderr: "" })" + "\n";
    EXPECT_EQ(failures(result), expected_failures);
    EXPECT_EQ(result.succeeded, std::vector<std::string>{"only" + fffd + ".txt"});
    const std::pair<fs::path, std::string> kept[] = {
        {"tracked\xFE.txt", "changed"},
        {"a\xFF.txt", "untracked, not UTF-8"},
        {"a" + fffd + ".txt", "untracked, a real U+FFFD"},
        {fs::path("folder\xC0") / "in.txt", "in a folder not UTF-8"},
    };
    // Every kept file is read as bytes and must match, proving the refusals touched nothing.
    for (const auto& [name, content] : kept) {
        std::ifstream in(repo.path() / name, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), content) << name;
    }
    EXPECT_FALSE(fs::exists(repo.path() / ("only" + fffd + ".txt")));
}

TEST(DiscardTest, DeletesNeverFollowLinks) {
    TempDir repo, outside;
    write_file(outside.path() / "precious.txt", "keep me");
    // via and link-to-folder point outside the repository, dangling points to nothing, nested
    // holds its own repository, and file.txt is a plain file.
    sh("git init -q . && git commit -q --allow-empty -m base && ln -s '" + outside.str() +
           "' via && ln -s '" + outside.str() +
           "' link-to-folder && ln -s missing dangling && "
           "mkdir -p nested && git -C nested init -q && echo n > nested/work.txt && "
           "echo f > file.txt",
       repo.path());
    auto result = discard_working_tree_files(repo.str(), {{"via/precious.txt", true},
                                                          {"link-to-folder", true},
                                                          {"dangling", true},
                                                          {"nested", true},
                                                          {"file.txt/child", true}});
    // The two links themselves are deleted, and their targets are left alone.
    EXPECT_EQ(result.succeeded, (std::vector<std::string>{"link-to-folder", "dangling"}));
    EXPECT_EQ(failures(result),
              "via/precious.txt => Too many levels of symbolic links (os error 40)\n"
              "nested => ExecError { message: \"Folder holds a git repository: nested\", "
              "stderr: \"\" }\n"
              "file.txt/child => Not a directory (os error 20)\n");
    // Seven bytes is "keep me", so the file outside is intact.
    EXPECT_EQ(fs::directory_entry(outside.path() / "precious.txt").file_size(), 7u);
    EXPECT_FALSE(fs::is_symlink(repo.path() / "link-to-folder"));
    EXPECT_FALSE(fs::is_symlink(repo.path() / "dangling"));
    // via stays, because only a path beneath it was a target.
    EXPECT_TRUE(fs::is_symlink(repo.path() / "via"));
    EXPECT_TRUE(fs::exists(repo.path() / "nested" / "work.txt"));
}

TEST(DiscardTest, FileSystemFailuresAreReportedAndOthersGoOn) {
    TempDir repo;
    sh("git init -q . && git commit -q --allow-empty -m base && touch a b c", repo.path());
    // Running as root, a refused delete cannot be staged with permissions: fail one by seam.
    const EntryMover refuse_b = [](const std::string& root, const std::string& relative,
                                   const std::string& to) {
        // Only b is refused; the refusal text becomes b's reason unchanged.
        if (relative == "b")
            return Removal{Removal::Outcome::Failed, "Permission denied (os error 13)"};
        // a and c go to the real mover and are deleted.
        return move_worktree_entry(root, relative, to);
    };
    auto result =
        discard_working_tree_files(repo.str(), {{"a", true}, {"b", true}, {"c", true}}, refuse_b);
    EXPECT_EQ(result.succeeded, (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(failures(result), "b => Permission denied (os error 13)\n");
    // The JSON form has a succeeded array and a failed array of path and error objects.
    EXPECT_EQ(to_json(result).dump(),
              R"x({"succeeded":["a","c"],"failed":[{"path":"b","error":"Permission denied )x"
              R"x((os error 13)"}]})x");
}

TEST(DiscardTest, AnUnusableFolderFailsEveryFile) {
    LoggedGit git;
    // The folder " " is refused as empty for every target, but ".." fails its own path check
    // first, so it is listed before a and b although it was sent last.
    auto result = discard_working_tree_files(" ", {{"a", false}, {"b", true}, {"..", true}});
    EXPECT_TRUE(result.succeeded.empty());
    const std::string empty = R"(ExecError { message: "Path cannot be empty", stderr: "" })";
    EXPECT_EQ(failures(result),
              R"(.. => ExecError { message: "Path traversal is not allowed: ..", stderr: "" })"
              "\na => " +
                  empty + "\nb => " + empty + "\n");
    EXPECT_FALSE(fs::exists(git.log()));  // the folder check refuses before git starts

    // An empty target list gives empty arrays, even for a folder that does not exist.
    EXPECT_EQ(to_json(discard_working_tree_files("/nowhere", {})).dump(),
              R"({"succeeded":[],"failed":[]})");
}

TEST(DiscardTest, NamesGitQuotesAreListedAndDiscardedByTheirRealNames) {
    TempDir repo;
    // The names hold a quote, a backslash, a tab, non-ASCII letters and a trailing space, which
    // git quotes in its output.
    sh("git init -q . && echo a > 'quo\"te.txt' && echo b > 'back\\slash.txt' && "
       "git add . && git commit -q -m base && echo changed > 'quo\"te.txt' && "
       "echo changed > 'back\\slash.txt' && echo u > \"$(printf 'tab\\there.txt')\" && "
       "echo u > 'ファイル \"名\".txt' && echo s > 'staged \"新\" ' && git add 'staged \"新\" '",
       repo.path());
    auto listed = get_working_tree_diff(repo.str());
    ASSERT_TRUE(listed);
    std::vector<DiscardFileTarget> targets;
    std::vector<std::string> paths;
    for (const FileChange& file : listed->files) {
        paths.push_back(file.path);
        // Untracked rows get the flag true, so each row is sent back exactly as it was listed.
        targets.push_back({file.path, file.status == "untracked"});
    }
    // Sorted because the order of the listing is not what is checked.
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{"back\\slash.txt", "quo\"te.txt", "staged \"新\" ",
                                               "tab\there.txt", "ファイル \"名\".txt"}));

    auto result = discard_working_tree_files(repo.str(), targets);
    EXPECT_EQ(failures(result), "");
    EXPECT_EQ(status(repo), "");
    EXPECT_FALSE(fs::exists(repo.path() / "tab\there.txt"));
}

namespace {

// Returns nullopt when the file cannot be opened, so a missing file differs from any content.
std::optional<std::string> read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Builds the line failures() prints for a refusal whose stderr is empty.
std::string refused(const std::string& path, const std::string& message) {
    return path + R"( => ExecError { message: ")" + message + R"(", stderr: "" })" + "\n";
}

}  // namespace

// A restore never writes over an untracked file the user did not send too, and a rename is
// put back on both of its paths.
TEST(DiscardTest, APathListedTwiceAndRenamesAreDiscardedAsListed) {
    struct Case {
        const char* name;
        std::string setup;
        std::vector<DiscardFileTarget> targets;
        std::string failures;
        std::string status_after;
        // Expected content for each path, where nullopt means the file must be absent.
        std::vector<std::pair<std::string, std::optional<std::string>>> files;
    };
    const std::string taken_back = "git rm -q --cached same.txt && printf 'mine\\n' > same.txt";
    const std::string renamed = "git mv a.txt b.txt && printf 'edit\\n' >> b.txt";
    // Sent alone, the deleted row is refused, because restoring it would overwrite "mine". The
    // untracked row alone deletes "mine" and keeps the staged delete. Sending both brings back the
    // committed text.
    const Case cases[] = {
        {"the deleted row alone",
         taken_back,
         {{"same.txt", false}},
         refused("same.txt", "Not restored: an untracked file is in the way: same.txt"),
         "D  same.txt\n?? same.txt\n",
         {{"same.txt", "mine\n"}}},
        {"the untracked row alone",
         taken_back,
         {{"same.txt", true}},
         "",
         "D  same.txt\n",
         {{"same.txt", std::nullopt}}},
        {"both rows",
         taken_back,
         {{"same.txt", false}, {"same.txt", true}},
         "",
         "",
         {{"same.txt", "committed\n"}}},
        {"a rename with edits on its new path",
         renamed,
         {{"b.txt", false}},
         "",
         "",
         {{"a.txt", "a\n"}, {"b.txt", std::nullopt}}},
        {"a rename whose old path holds an untracked file",
         renamed + " && printf 'new a\\n' > a.txt",
         {{"b.txt", false}},
         refused("b.txt", "Not restored: an untracked file is in the way: a.txt"),
         "RM a.txt -> b.txt\n?? a.txt\n",
         {{"a.txt", "new a\n"}, {"b.txt", "a\nedit\n"}}},
        {"a rename and the untracked file on its old path",
         renamed + " && printf 'new a\\n' > a.txt",
         {{"b.txt", false}, {"a.txt", true}},
         "",
         "",
         {{"a.txt", "a\n"}, {"b.txt", std::nullopt}}},
    };
    for (const Case& c : cases) {
        TempDir repo;
        sh("git init -q . && printf 'a\\n' > a.txt && printf 'committed\\n' > same.txt && "
           "git add . && git commit -q -m base && " +
               c.setup,
           repo.path());
        const DiscardResult result = discard_working_tree_files(repo.str(), c.targets);
        EXPECT_EQ(failures(result), c.failures) << c.name;
        // Every target yields exactly one entry, either a success or a failure.
        EXPECT_EQ(result.succeeded.size() + result.failed.size(), c.targets.size()) << c.name;
        EXPECT_EQ(status(repo), c.status_after) << c.name;
        for (const auto& [path, content] : c.files)
            EXPECT_EQ(read(repo.path() / path), content) << c.name << ": " << path;
    }
}

TEST(DiscardTest, AChangedSubmoduleIsRefusedAndItsFilesAreNotTouched) {
    TempDir upstream, repo;
    sh("git init -q . && echo 1 > s.txt && git add . && git commit -q -m one && "
       "echo 2 > s.txt && git commit -q -am two",
       upstream.path());
    // protocol.file.allow=always lets the submodule be cloned from a local path. Checking out
    // HEAD~1 makes sub differ from the recorded commit.
    sh("git init -q . && git -c protocol.file.allow=always submodule add -q '" + upstream.str() +
           "' sub && git commit -q -m base && git -C sub checkout -q HEAD~1 && "
           "echo mine > sub/untracked.txt",
       repo.path());
    const std::string checked_out = sh("git -C sub rev-parse HEAD", repo.path());

    const DiscardResult result =
        discard_working_tree_files(repo.str(), {{"sub", false}, {"sub", true}});
    EXPECT_TRUE(result.succeeded.empty());
    EXPECT_EQ(failures(result),
              refused("sub", "Not discarded: sub is a submodule; update it with git") +
                  refused("sub", "Not deleted: git tracks sub"));
    // Its commit, its untracked file and its file content are all as they were.
    EXPECT_EQ(sh("git -C sub rev-parse HEAD", repo.path()), checked_out);
    EXPECT_EQ(read(repo.path() / "sub" / "untracked.txt"), "mine\n");
    EXPECT_EQ(read(repo.path() / "sub" / "s.txt"), "1\n");
}

// A stale listing: "docs" was an untracked file, then another branch made it a folder of
// tracked files. Only what git tracks nothing in is deleted as untracked; a file row that has
// become a folder is not deleted, nor a folder row holding what git does not list.
TEST(DiscardTest, AnUntrackedTargetUnderWhichGitTracksAnythingIsNotDeleted) {
    TempDir repo;
    // Here docs is an untracked file, while branch other holds a folder docs with tracked files;
    // *.log is ignored.
    sh("git init -q . && echo '*.log' > .gitignore && echo a > a.txt && git add . && "
       "git commit -q -m base && git checkout -q -b other && mkdir docs && echo g > docs/guide.md "
       "&& git add docs && git commit -q -m docs && git checkout -q - && echo stale > docs",
       repo.path());
    auto listed = get_working_tree_diff(repo.str());
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->files.size(), 1u);
    EXPECT_EQ(listed->files[0].path, "docs");
    EXPECT_EQ(listed->files[0].status, "untracked");
    // After switching to other, docs is a tracked folder with an edit, a new file and an ignored
    // log. fresh holds an untracked file and an ignored log, and clean holds only untracked files.
    sh("rm docs && git checkout -q other && echo edit >> docs/guide.md && echo n > docs/new.md && "
       "echo l > docs/build.log && echo edit >> a.txt && mkdir -p fresh/deep && "
       "echo f > fresh/deep/f.txt && echo l > fresh/build.log && mkdir -p clean/deep && "
       "echo c > clean/deep/c.txt",
       repo.path());

    const DiscardResult result = discard_working_tree_files(repo.str(), {{"docs", true},
                                                                         {"a.txt", true},
                                                                         {"./docs/", true},
                                                                         {"fresh", true},
                                                                         {"fresh/", true},
                                                                         {"clean/", true}});
    // Only clean/ holds nothing git tracks or ignores, so only it is deleted.
    EXPECT_EQ(result.succeeded, std::vector<std::string>{"clean/"});
    EXPECT_EQ(failures(result),
              refused("docs", "Not deleted: git tracks files in docs") +
                  refused("a.txt", "Not deleted: git tracks a.txt") +
                  refused("./docs/", "Not deleted: git tracks files in ./docs/") +
                  refused("fresh", "Not deleted: fresh has become a folder") +
                  refused("fresh/", "Not deleted: an ignored file is in the way: fresh/build.log"));
    EXPECT_EQ(read(repo.path() / "docs" / "guide.md"), "g\nedit\n");
    EXPECT_EQ(read(repo.path() / "docs" / "new.md"), "n\n");
    EXPECT_EQ(read(repo.path() / "docs" / "build.log"), "l\n");
    EXPECT_EQ(read(repo.path() / "a.txt"), "a\nedit\n");
    EXPECT_EQ(read(repo.path() / "fresh" / "build.log"), "l\n");
    EXPECT_EQ(read(repo.path() / "fresh" / "deep" / "f.txt"), "f\n");
    // clean goes with its nested folder.
    EXPECT_FALSE(fs::exists(repo.path() / "clean"));
}

// Listed names are read lossily: a deleted index name that is not UTF-8 reads as a file whose
// name really holds U+FFFD, and restoring that would throw away the other file's edits.
TEST(DiscardTest, ARestoreNeverActsOnALookAlikeOfANameNotUtf8) {
    TempDir repo;
    const std::string look_alike = "x\xEF\xBF\xBD.txt";
    write_file(repo.path() / "x\xFE.txt", "not UTF-8\n");
    write_file(repo.path() / look_alike, "real\n");
    // Both files are committed, then the one that is not UTF-8 is deleted (octal 376 is the byte
    // 0xFE), leaving a deleted index row whose lossy name equals look_alike.
    sh("git init -q . && git add . && git commit -q -m base && rm \"$(printf 'x\\376.txt')\"",
       repo.path());
    write_file(repo.path() / look_alike, "edited\n");

    const DiscardResult result = discard_working_tree_files(repo.str(), {{look_alike, false}});
    // The restore is refused, as that row's listed name matches the real file.
    EXPECT_EQ(failures(result), refused(look_alike, "File name is not valid UTF-8: " + look_alike));
    EXPECT_EQ(read(repo.path() / look_alike), "edited\n");
    // The edit stays, and the deleted file is not brought back.
    EXPECT_FALSE(fs::exists(repo.path() / "x\xFE.txt"));
}

// Success means done, judged by what is on disk: a file that git writes through a smudge filter
// that clean does not undo is the commit's version although git lists it as changed; an
// untracked file the mover claims to have moved but left is not.
TEST(DiscardTest, SuccessIsJudgedByWhatIsOnDisk) {
    TempDir repo;
    // A smudge filter writes every restored file in capitals, which git then sees as an edit.
    sh("git init -q . && echo abc > a.txt && echo b > b.txt && git add . && "
       "git commit -q -m base && git config filter.upper.smudge 'tr a-z A-Z' && "
       "git config filter.upper.clean cat && echo 'a.txt filter=upper' > .git/info/attributes "
       "&& echo edit >> a.txt && echo edit >> b.txt && echo u > untracked.txt",
       repo.path());
    // A move that claims success but leaves the file.
    const EntryMover keep_all = [](const std::string&, const std::string&, const std::string&) {
        // Claims Removed but moves nothing.
        return Removal{Removal::Outcome::Removed, ""};
    };
    const DiscardResult result = discard_working_tree_files(
        repo.str(), {{"a.txt", false}, {"b.txt", false}, {"untracked.txt", true}}, keep_all);
    // a.txt succeeds because its disk content is the one git writes for the commit, "ABC".
    EXPECT_EQ(result.succeeded, (std::vector<std::string>{"a.txt", "b.txt"}));
    // untracked.txt fails because it is still there after the claimed move.
    EXPECT_EQ(failures(result), refused("untracked.txt", "Still on disk: untracked.txt"));
    EXPECT_EQ(read(repo.path() / "a.txt"), "ABC\n");
    EXPECT_EQ(status(repo), " M a.txt\n?? untracked.txt\n");
}

// Git reaches a file from the worktree's top, so its path may be as long as the system allows
// for a path relative to the top: longer, with the top in front, than a path may be.
TEST(DiscardTest, AFileWhosePathIsLongerThanThePathLimitWithTheTopInFront) {
    TempDir repo;
    std::string folder;
    for (int i = 0; i < 20; ++i)
        folder += std::string(200, static_cast<char>('a' + i)) + "/";
    const std::string tracked_name(64, 't'), untracked_name(64, 'u');
    const std::string tracked_file = folder + tracked_name;  // 4,084 bytes
    ASSERT_EQ(tracked_file.size(), 4084u);
    // With the repository path and a slash in front, the path exceeds 4096 bytes, the usual Linux
    // path limit.
    ASSERT_GT(repo.str().size() + 1 + tracked_file.size(), 4096u);
    // The shell reaches the files from inside the folder, as a path of its own would be too long.
    const std::string first = folder.substr(0, 2010), second = folder.substr(2010);
    const std::string inside =
        "mkdir -p " + first + " && cd " + first + " && mkdir -p " + second + " && cd " + second;
    // The parentheses keep the cd inside a subshell, so git add runs from the top.
    sh("git init -q . && (" + inside + " && echo base > " + tracked_name +
           ") && git add -A && git commit -q -m base && " + inside + " && echo edit >> " +
           tracked_name + " && echo new > " + untracked_name,
       repo.path());

    const auto result = discard_working_tree_files(
        repo.str(), {{tracked_file, false}, {folder + untracked_name, true}});

    EXPECT_EQ(result.succeeded.size(), 2u);
    for (const DiscardFailure& failure : result.failed)
        ADD_FAILURE() << failure.error.substr(failure.error.rfind('/'));
    EXPECT_EQ(status(repo), "");
    // The file holds "base" again, and ls lists only it, so the untracked file is gone.
    EXPECT_EQ(sh(inside + " && cat " + tracked_name + " && ls", repo.path()),
              "base\n" + tracked_name + "\n");
}
