/*
 * Test helpers that set up and clean up the environment around a test. TempDir makes a unique
 * directory with mkdtemp and deletes it with everything in it on destruction. sh runs a script,
 * reports a non-zero exit as a test failure and still returns the captured stdout. ScopedPath
 * swaps PATH for its lifetime and restores it afterwards. path_with_only builds a PATH value that
 * exposes only chosen system programs.
 */
#include "support/test_env.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "platform/spawn.h"

namespace fs = std::filesystem;

namespace ostrel::testing {

TempDir::TempDir() {
    // mkdtemp replaces the trailing XXXXXX in place, so the string's own buffer is passed as
    // writable data.
    std::string templ = (fs::temp_directory_path() / "ostrel-test-XXXXXX").string();
    if (!mkdtemp(templ.data()))
        throw std::runtime_error("mkdtemp failed");
    // Canonical, so that paths git prints compare equal to ours.
    path_ = fs::canonical(templ);
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path_, ec);
}

std::string sh(const std::string& script, const fs::path& cwd) {
    platform::SpawnOptions options;
    if (!cwd.empty())
        options.working_dir = cwd.string();
    // With -e the shell stops at the first failing command, and -c takes the script as its
    // argument.
    auto run = platform::run_captured("/bin/sh", {"-ec", script}, options);
    // EXPECT rather than ASSERT, so the test keeps running and stdout is still returned after a
    // failure.
    EXPECT_TRUE(run.succeeded()) << "script failed: " << script << "\n" << run.stderr_bytes;
    return run.stdout_bytes;
}

void write_file(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

fs::path fixtures_dir() {
    return OSTREL_FIXTURES_DIR;
}

// When PATH is unset, an empty value is saved, so the destructor leaves PATH set but empty.
ScopedPath::ScopedPath(const std::string& value) : saved_(getenv("PATH") ? getenv("PATH") : "") {
    setenv("PATH", value.c_str(), 1);
}

ScopedPath::~ScopedPath() {
    setenv("PATH", saved_.c_str(), 1);
}

std::string path_with_only(const TempDir& scratch, const std::vector<std::string>& programs,
                           const std::vector<fs::path>& extra_dirs) {
    const fs::path bin = scratch.path() / "only-bin";
    fs::create_directories(bin);
    for (const auto& program : programs) {
        // Takes the first of these folders that has the program. A program found in none of them
        // is skipped without error.
        for (const char* dir : {"/usr/local/bin", "/usr/bin", "/bin"}) {
            const fs::path candidate = fs::path(dir) / program;
            if (fs::exists(candidate)) {
                fs::create_symlink(candidate, bin / program);
                break;
            }
        }
    }
    // The link folder comes first. For example, extra_dirs {"/x"} gives "<scratch>/only-bin:/x".
    std::string path = bin.string();
    for (const auto& dir : extra_dirs)
        path += ":" + dir.string();
    return path;
}

}  // namespace ostrel::testing
