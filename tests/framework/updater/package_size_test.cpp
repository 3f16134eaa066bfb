/*
 * Checks that extract_executable refuses a sparse tar entry whose claimed size is over
 * kMaxPackageBytes, in both GNU and PAX sparse formats. The extract helper opens the package and a
 * fresh truncated 0600 output file, runs the extraction and records the output's stat. Tests can
 * then see whether any data or hole was written. Sizes at the cap itself must be accepted and
 * written to their full length.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "framework/updater/package.h"
#include "signing_kit.h"

using namespace ostrel::framework::updater;
using namespace ostrel::testing;

namespace {

struct Extracted {
    Failure failure;
    // This stat is taken after the extraction, so st_size shows how far the output was written or
    // extended.
    struct stat file;  // what the extraction wrote
};

Extracted extract(const std::filesystem::path& package, const std::filesystem::path& out) {
    const int in_fd = open(package.c_str(), O_RDONLY | O_CLOEXEC);
    const int out_fd = open(out.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // The failure is stored before fstat, so the stat always reflects the finished extraction.
    Extracted result{extract_executable(in_fd, out_fd), {}};
    fstat(out_fd, &result.file);
    close(in_fd);
    close(out_fd);
    return result;
}

}  // namespace

// A sparse entry holds only its data, so a small package can claim any size: above the
// download cap it is refused before a byte (or a hole) is written, in every tar format.
TEST(PackageSizeTest, AProgramLargerThanTheDownloadCapIsRefusedUnwritten) {
    TempDir dir;
    struct Case {
        std::uint64_t size;
        const char* tar_options;
        bool accepted;
    };
    const std::uint64_t tebibyte = std::uint64_t(1) << 40;
    const Case cases[] = {
        {tebibyte, "-S --format=gnu", false},
        {tebibyte, "-S --format=pax", false},
        {tebibyte, "-S --format=pax --sparse-version=0.1", false},
        {kMaxPackageBytes + 1, "-S --format=gnu", false},
        {kMaxPackageBytes + 1, "-S --format=pax", false},
        {kMaxPackageBytes, "-S --format=gnu", true},
        {kMaxPackageBytes, "-S --format=pax", true},
    };
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.size) + c.tar_options;
        const auto staging = dir.path() / "staging";
        write_file(staging / "ostrel", "new program");
        // resize_file extends the file with a hole, so even a tebibyte entry compresses to a tiny
        // package.
        std::filesystem::resize_file(staging / "ostrel", c.size);
        const auto package = dir.path() / "p.tar.gz";
        sh("tar " + std::string(c.tar_options) + " -czf '" + package.string() + "' -C '" +
           staging.string() + "' ostrel");
        // This proves that the claimed size comes from the sparse header rather than from stored
        // bytes.
        ASSERT_LT(std::filesystem::file_size(package), 100'000u) << name;
        const Extracted result = extract(package, dir.path() / "out");
        if (c.accepted) {
            EXPECT_EQ(result.failure, std::nullopt) << name;
            EXPECT_EQ(std::uint64_t(result.file.st_size), c.size) << name;
        } else {
            EXPECT_EQ(result.failure, "the update package's ostrel claims " +
                                          std::to_string(c.size) +
                                          " bytes, more than the 1073741824 a program may hold; "
                                          "nothing was installed")
                << name;
            // The output was opened with O_TRUNC, so a size of zero means that nothing, not even a
            // hole, was written.
            EXPECT_EQ(result.file.st_size, 0) << name;
        }
        // Removing staging lets the next case start from a fresh file, and tar -czf overwrites
        // p.tar.gz.
        std::filesystem::remove_all(staging);
    }
}
