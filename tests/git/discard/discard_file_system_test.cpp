// A discard where the worktree, its git folder or a folder of it are on file systems of their
// own, on a full disk and with a git folder that may not be written: every row discards as git
// would, and nothing is left behind. Each case mounts real tmpfs file systems (CI runs as root);
// where mounting is not allowed the cases are skipped, saying so.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "git/discard/discard.h"
#include "support/test_env.h"
#include "support/tmpfs_mount.h"

using namespace ostrel::git;
using ostrel::testing::sh;
using ostrel::testing::TempDir;
using ostrel::testing::TmpfsMount;

namespace {

// File systems mounted for one case, unmounted (and made writable again) when it ends.
class Mounts {
  public:
    explicit Mounts(const TempDir& base) : base_(base) {}
    ~Mounts() {
        std::system(("chattr -R -i '" + base_.str() + "' 2>/dev/null").c_str());
        for (auto it = bound_.rbegin(); it != bound_.rend(); ++it)
            ostrel::testing::unmount(*it);
        while (!tmpfs_.empty())
            tmpfs_.pop_back();  // the last mounted first
    }
    Mounts(const Mounts&) = delete;
    Mounts& operator=(const Mounts&) = delete;

    // Mounts a tmpfs of `size` at `relative` below the base folder; false when not allowed.
    bool tmpfs(const std::string& relative, const std::string& size) {
        tmpfs_.push_back(std::make_unique<TmpfsMount>(base_.path() / relative, size));
        return tmpfs_.back()->mounted();
    }
    // The folder `relative` (already there) mounted on itself read-only.
    void read_only(const std::string& relative) {
        const std::string point = base_.str() + "/" + relative;
        sh("mount --bind '" + point + "' '" + point + "'");
        bound_.push_back(point);
        sh("mount -o remount,bind,ro '" + point + "'");
    }

  private:
    const TempDir& base_;
    std::vector<std::unique_ptr<TmpfsMount>> tmpfs_;
    std::vector<std::string> bound_;
};

bool can_mount() {
    TempDir probe;
    return TmpfsMount(probe.path() / "t", "1m").mounted();
}

struct Case {
    const char* name;
    std::vector<std::string> tmpfs;  // mount points below the base, in order ("" for none)
    std::string size;
    std::string setup;      // in the base folder
    std::string worktree;   // below the base folder
    std::string read_only;  // a folder below the base mounted read-only after the setup
    std::vector<DiscardFileTarget> targets;
    std::string status;  // `git status --porcelain -uall` afterwards
};

// A committed t.txt edited, an untracked u.txt and an untracked folder uf, in the worktree w.
const std::string kChanges =
    "echo t > t.txt && git add t.txt && git -c user.name=t -c user.email=t@t commit -q -m t && "
    "echo edit >> t.txt && echo u > u.txt && mkdir uf && echo x > uf/x";
const std::vector<DiscardFileTarget> kTargets = {{"t.txt", false}, {"u.txt", true}, {"uf/", true}};

// Every set-aside folder or file left below `folder`.
std::string left_aside(const std::string& folder) {
    // The lock file stays for the next discard, and so may the emptied folder of its refs.
    return sh("find '" + folder +
              "' -name '*ostrel-discard*' ! -name ostrel-discard.lock "
              "! \\( -path '*/refs/ostrel-discard' -empty \\) 2>/dev/null || true");
}

}  // namespace

TEST(DiscardFileSystemTest, RowsOnAnotherFileSystemOrAFullDiskDiscardAsGitWould) {
    if (!can_mount())
        GTEST_SKIP() << "mounting a tmpfs is not allowed here (not root, or no mount namespace)";
    const Case cases[] = {
        {"a linked worktree on another file system than its repository",
         {"mnt"},
         "64m",
         "git init -q main && cd main && git commit -q --allow-empty -m base && "
         "git worktree add -q ../mnt/wt && cd ../mnt/wt && " +
             kChanges,
         "mnt/wt",
         "",
         kTargets,
         ""},
        {"a git folder on another file system (clone --separate-git-dir)",
         {"mnt"},
         "64m",
         "git init -q --separate-git-dir=mnt/g w && cd w && " + kChanges,
         "w",
         "",
         kTargets,
         ""},
        {"a folder of the worktree that is a mount",
         {"w/m"},
         "64m",
         "cd w && git init -q . && cd m && export GIT_DISCOVERY_ACROSS_FILESYSTEM=1 && " + kChanges,
         "w",
         "",
         {{"m/t.txt", false}, {"m/u.txt", true}, {"m/uf/", true}},
         ""},
        {"a full disk: an untracked file fills it",
         {"w"},
         "4m",
         "cd w && git init -q . && " + kChanges +
             " && (dd if=/dev/zero of=junk.log bs=64k 2>/dev/null || true)",
         "w",
         "",
         {{"junk.log", true}, {"u.txt", true}},
         " M t.txt\n?? uf/x\n"},
        {"a git folder mounted read-only: untracked rows still go",
         {},
         "",
         "cd w && git init -q . && " + kChanges,
         "w",
         "w/.git",
         {{"u.txt", true}, {"uf/", true}},
         " M t.txt\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir base;
        Mounts mounts(base);
        for (const std::string& point : c.tmpfs)
            ASSERT_TRUE(mounts.tmpfs(point, c.size));
        std::filesystem::create_directories(base.path() / "w");
        sh(c.setup, base.path());
        if (!c.read_only.empty())
            mounts.read_only(c.read_only);
        const std::string worktree = base.str() + "/" + c.worktree;

        const DiscardResult result = discard_working_tree_files(worktree, c.targets);

        std::vector<std::string> all;
        for (const DiscardFileTarget& target : c.targets)
            all.push_back(target.path);
        EXPECT_EQ(result.succeeded, all);
        for (const DiscardFailure& failure : result.failed)
            ADD_FAILURE() << failure.path << ": " << failure.error;
        EXPECT_EQ(sh("git --no-optional-locks status --porcelain -uall", worktree), c.status);
        EXPECT_EQ(left_aside(base.str()), "");
    }
}

// A set-aside folder that keeps a copy follows the repository's sharing, so that another user
// of a shared repository can use and clean it; the reply names the copy.
TEST(DiscardFileSystemTest, AKeptCopyIsNamedAndSharedAsTheRepository) {
    TempDir repo;
    sh("git init -q --shared=all . && git commit -q --allow-empty -m base && mkdir uf && "
       "echo x > uf/x && echo y > y.txt && chattr +i uf/x",
       repo.path());
    struct Unfreeze {
        const TempDir& repo;
        ~Unfreeze() { std::system(("chattr -R -i '" + repo.str() + "' 2>/dev/null").c_str()); }
    } unfreeze{repo};
    if (sh("lsattr -d uf/x 2>/dev/null | cut -c5 || true", repo.path()) != "i\n")
        GTEST_SKIP() << "chattr +i is not allowed here (not root, or a file system without it)";

    const DiscardResult result =
        discard_working_tree_files(repo.str(), {{"uf/", true}, {"y.txt", true}});

    EXPECT_EQ(result.succeeded, (std::vector<std::string>{"uf/", "y.txt"}));
    EXPECT_TRUE(result.failed.empty());
    ASSERT_EQ(result.kept.size(), 1u);
    EXPECT_EQ(result.kept[0].path, "uf/");
    const std::filesystem::path copy = result.kept[0].copy;
    EXPECT_TRUE(std::filesystem::exists(copy / "x")) << copy;
    EXPECT_EQ(to_json(result)["kept"][0]["copy"], copy.string());
    struct stat git_dir {
    }, folder{}, names{};
    ASSERT_EQ(stat((repo.str() + "/.git").c_str(), &git_dir), 0);
    ASSERT_EQ(stat(copy.parent_path().c_str(), &folder), 0);
    ASSERT_EQ(stat((copy.parent_path() / "names").c_str(), &names), 0);
    EXPECT_EQ(folder.st_mode & 07777, git_dir.st_mode & 07777);
    EXPECT_EQ(names.st_mode & 0777, git_dir.st_mode & 0666);
    EXPECT_EQ(sh("git status --porcelain -uall", repo.path()), "");
}
