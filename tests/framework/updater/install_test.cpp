/*
 * Tests install_package and open_package_file against a temporary bin folder whose ostrel starts
 * as "old program" with mode 0751. Each test builds gzip-compressed tar packages with the kit
 * helpers, opens them read-only and passes the descriptor with an InstallSystem: either the real
 * one or a copy whose rename or writable hook is replaced by a failing stub. Each test then checks
 * the returned Failure, where nullopt means success, along with the installed file's bytes, mode
 * or inode. It also checks that the bin folder still holds exactly one entry. A seeded random test
 * repeats the whole-or-nothing check over many packages and faults.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <random>

#include <gtest/gtest.h>

#include "framework/updater/install.h"
#include "signing_kit.h"

using namespace ostrel::framework::updater;
using namespace ostrel::testing;

namespace {

// This is the expected content of every successful install, built once and shared by the tests.
const std::string kNewProgram = native_program("new program");

// O_CLOEXEC keeps this descriptor out of processes that the tests start with sh.
int open_read(const std::filesystem::path& path) {
    return open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

// The bin folder should hold only ostrel, so a count of 1 proves that no temporary or staging file
// was left behind, whether the install succeeded or failed.
std::size_t files_in(const std::filesystem::path& folder) {
    std::size_t count = 0;
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(folder))
        ++count;
    return count;
}

class InstallTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Mode 0751 is an unusual mode, so the first test can tell a kept mode from one produced
        // by default creation.
        write_file(installed, "old program");
        chmod(installed.c_str(), 0751);
    }

    TempDir dir;
    // Packages live in their own directory so that they never show up in files_in for the bin
    // folder.
    TempDir packages;
    // This member is declared after dir, so dir is already constructed when its path is read here.
    std::filesystem::path installed = dir.path() / "bin" / "ostrel";
};

}  // namespace

TEST_F(InstallTest, ReplacesTheExecutableKeepingItsMode) {
    // The README entry checks that only the top-level ostrel entry is installed and that other
    // entries are ignored.
    auto package = make_package(packages, "p.tar.gz", {{"README", "x"}, {"ostrel", kNewProgram}});
    const int fd = open_read(package);
    EXPECT_EQ(install_package(fd, installed.string(), InstallSystem::real()), std::nullopt);
    close(fd);
    EXPECT_TRUE(read_file(installed) == kNewProgram);
    struct stat info;
    ASSERT_EQ(stat(installed.c_str(), &info), 0);
    // The 07777 mask also covers the setuid, setgid and sticky bits, so those must match as well.
    EXPECT_EQ(info.st_mode & 07777, 0751u);
    EXPECT_EQ(files_in(installed.parent_path()), 1u);  // no temporary file left
}

TEST_F(InstallTest, AFailureAtAnyStepLeavesTheOldProgramWhole) {
    const auto good = make_package(packages, "good.tar.gz", {{"ostrel", kNewProgram}});
    const auto elsewhere = make_package(packages, "nested.tar.gz", {{"sub/ostrel", "new"}});
    const auto empty = make_package(packages, "empty.tar.gz", {{"ostrel", ""}});
    // Halving the compressed bytes makes the gzip stream end early, which simulates an interrupted
    // download.
    std::string cut_bytes = read_file(good);
    cut_bytes.resize(cut_bytes.size() / 2);
    const auto cut = packages.path() / "cut.tar.gz";
    write_file(cut, cut_bytes);
    const auto not_a_package = packages.path() / "plain";
    write_file(not_a_package, "just text");

    InstallSystem refusing_rename = InstallSystem::real();
    // The stub sets errno as well as returning -1, because the caller's message may be built from
    // errno.
    refusing_rename.rename = [](const char*, const char*) {
        errno = EXDEV;
        return -1;
    };
    InstallSystem read_only = InstallSystem::real();
    // The stub returns an errno code, and the expected message below carries the strerror text for
    // EACCES.
    read_only.writable = [](const std::string&) { return EACCES; };

    struct Case {
        const char* name;
        std::filesystem::path package;
        InstallSystem system;
        std::string error_part;
    };
    const std::string folder = installed.parent_path().string();
    const Case cases[] = {
        {"rename fails", good, refusing_rename, "cannot put the new program in place"},
        {"folder not writable", good, read_only,
         "cannot write to the folder " + folder + ": Permission denied"},
        {"download cut short", cut, InstallSystem::real(), "the update package is damaged"},
        {"not a package", not_a_package, InstallSystem::real(), "the update package is damaged"},
        {"no ostrel at the top", elsewhere, InstallSystem::real(), "holds no ostrel"},
        {"empty ostrel", empty, InstallSystem::real(), "is empty"},
    };
    // No reset between cases is needed, because each case expects the old program to survive
    // unchanged.
    for (const Case& c : cases) {
        const int fd = open_read(c.package);
        Failure failure = install_package(fd, installed.string(), c.system);
        close(fd);
        // ASSERT stops the test here, so failure is never dereferenced when it is empty.
        ASSERT_TRUE(failure) << c.name;
        EXPECT_NE(failure->find(c.error_part), std::string::npos) << c.name << ": " << *failure;
        EXPECT_EQ(read_file(installed), "old program") << c.name;
        EXPECT_EQ(files_in(installed.parent_path()), 1u) << c.name;
    }
}

// The package file must be created in the executable's folder with mode 0600 and no name, so that
// it can later be renamed over the program.
TEST_F(InstallTest, PackageFileIsPrivateAndBesideTheExecutable) {
    auto file = open_package_file(installed.string(), InstallSystem::real());
    ASSERT_TRUE(file) << file.error();
    struct stat info, folder;
    ASSERT_EQ(fstat(file->get(), &info), 0);
    ASSERT_EQ(stat(installed.parent_path().c_str(), &folder), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_dev, folder.st_dev);  // same file system: no copy across devices
    EXPECT_EQ(info.st_nlink, 0u);           // nameless: nobody else can open it
    EXPECT_EQ(files_in(installed.parent_path()), 1u);

    InstallSystem read_only = InstallSystem::real();
    // The error for EROFS must read exactly as shown, including the folder path and the strerror
    // text.
    read_only.writable = [](const std::string&) { return EROFS; };
    auto refused = open_package_file(installed.string(), read_only);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "cannot write to the folder " + installed.parent_path().string() +
                                   ": Read-only file system");
}

TEST_F(InstallTest, ReplacesOnlyARegularFile) {
    const auto good = make_package(packages, "good.tar.gz", {{"ostrel", kNewProgram}});
    const auto target = dir.path() / "elsewhere";
    write_file(target, "other program");
    // The link target gets a different mode and content, so any write through the link would be
    // visible.
    chmod(target.c_str(), 0600);
    struct Case {
        const char* name;
        std::function<void()> put_in_place;
        std::string error_part;
    };
    const Case cases[] = {
        {"symbolic link", [&] { std::filesystem::create_symlink(target, installed); },
         "it is now a symbolic link"},
        {"dangling symbolic link", [&] { std::filesystem::create_symlink("gone", installed); },
         "it is now a symbolic link"},
        {"folder", [&] { std::filesystem::create_directory(installed); }, "it is now a folder"},
        {"pipe", [&] { mkfifo(installed.c_str(), 0755); }, "it is now a special file"},
    };
    for (const Case& c : cases) {
        // This removes the previous case's object; for a symbolic link remove_all deletes the
        // link, not its target.
        std::filesystem::remove_all(installed);
        c.put_in_place();
        struct stat before;
        // lstat does not follow links, so it also works for the dangling link and records that
        // link's own inode.
        ASSERT_EQ(lstat(installed.c_str(), &before), 0) << c.name;
        const int fd = open_read(good);
        Failure failure = install_package(fd, installed.string(), InstallSystem::real());
        close(fd);
        ASSERT_TRUE(failure) << c.name;
        EXPECT_NE(failure->find("cannot replace the installed program " + installed.string()),
                  std::string::npos)
            << c.name << ": " << *failure;
        EXPECT_NE(failure->find(c.error_part), std::string::npos) << c.name << ": " << *failure;
        struct stat after;
        ASSERT_EQ(lstat(installed.c_str(), &after), 0) << c.name;
        // An unchanged inode shows that the object at the install path was neither replaced nor
        // recreated.
        EXPECT_EQ(after.st_ino, before.st_ino) << c.name;
        EXPECT_EQ(read_file(target), "other program") << c.name;
        EXPECT_EQ(files_in(installed.parent_path()), 1u) << c.name;
    }
}

TEST_F(InstallTest, ASparseProgramIsWrittenToItsFullSize) {
    struct Case {
        const char* name;
        // In the second case, 5000 bytes of data are followed by 65001 zero bytes, reaching a
        // total of 70001.
        std::size_t data;  // bytes of data, then a hole up to `size`
        std::size_t size;
    };
    const Case cases[] = {
        {"1 MiB then a 1 MiB hole", 1 << 20, 2 << 20},
        {"a hole that ends off a block boundary", 5000, 70001},
    };
    for (const Case& c : cases) {
        const std::string data = native_program(std::string(c.data, 'x'));
        const auto staging = packages.path() / c.name;
        write_file(staging / "ostrel", data);
        // native_program may add bytes, so the hole starts after data.size() and keeps its length
        // of c.size - c.data.
        std::filesystem::resize_file(staging / "ostrel", data.size() + c.size - c.data);
        const auto package = packages.path() / (std::string(c.name) + ".tar.gz");
        // tar -S stores the zero run as a hole, so the installer must expand it back to zeros.
        sh("tar -S -czf '" + package.string() + "' -C '" + staging.string() + "' ostrel");
        const int fd = open_read(package);
        EXPECT_EQ(install_package(fd, installed.string(), InstallSystem::real()), std::nullopt)
            << c.name;
        close(fd);
        const std::string written = read_file(installed);
        EXPECT_EQ(written.size(), data.size() + c.size - c.data) << c.name;
        EXPECT_TRUE(written == data + std::string(c.size - c.data, '\0')) << c.name;
    }
}

// Whatever the package and whatever step fails: an install reported done put exactly the
// packaged program in place, one reported failed changed nothing.
TEST_F(InstallTest, AnInstallIsWholeOrChangesNothing) {
    // The seed comes from random_device and goes into every failure message, so a failing round
    // can be rerun.
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    // pick(n) returns a value from 0 to n - 1 inclusive.
    auto pick = [&](std::size_t below) {
        return std::uniform_int_distribution<std::size_t>(0, below - 1)(random);
    };
    InstallSystem refusing_rename = InstallSystem::real();
    refusing_rename.rename = [](const char*, const char*) {
        errno = EXDEV;
        return -1;
    };
    for (int round = 0; round < 24; ++round) {
        // A successful earlier round replaced the program, so each round restores the old content
        // first.
        write_file(installed, "old program");
        const std::string data =
            native_program(std::string(1 + pick(150'000), static_cast<char>('a' + pick(26))));
        // Half of the rounds append up to 149999 zero bytes, which tar -S turns into a hole.
        const std::size_t size = data.size() + (pick(2) ? pick(150'000) : 0);
        const auto staging = packages.path() / ("round" + std::to_string(round));
        write_file(staging / "ostrel", data);
        std::filesystem::resize_file(staging / "ostrel", size);
        const auto package = staging.string() + ".tar.gz";
        sh("tar -S -czf '" + package + "' -C '" + staging.string() + "' ostrel");
        const int fault = static_cast<int>(pick(3));  // none, package cut short, rename fails
        if (fault == 1) {
            std::string bytes = read_file(package);
            // Cutting the package to half its compressed size makes extraction fail partway
            // through.
            std::filesystem::resize_file(package, bytes.size() / 2);
        }
        const int fd = open_read(package);
        Failure failure = install_package(fd, installed.string(),
                                          fault == 2 ? refusing_rename : InstallSystem::real());
        close(fd);
        const std::string context = "seed " + std::to_string(seed) + " round " +
                                    std::to_string(round) + " fault " + std::to_string(fault);
        // An install must succeed exactly when no fault was injected, whatever the size or
        // sparseness of the program.
        EXPECT_EQ(failure.has_value(), fault != 0) << context << ": " << failure.value_or("");
        const std::string now = read_file(installed);
        if (failure)
            EXPECT_TRUE(now == "old program") << context;
        else
            EXPECT_TRUE(now == data + std::string(size - data.size(), '\0')) << context;
        EXPECT_EQ(files_in(installed.parent_path()), 1u) << context;
    }
}
