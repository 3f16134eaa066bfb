#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ostrel::testing {

// A folder removed with everything in it when the object goes.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }

  private:
    std::filesystem::path path_;
};

// Runs a shell script in `cwd`; fails the current test when it exits non-zero.
std::string sh(const std::string& script, const std::filesystem::path& cwd = {});

// Writes `content` to `path`, creating parent folders.
void write_file(const std::filesystem::path& path, const std::string& content);

// The fixtures folder (fake programs and the ghq stand-in live in fixtures/bin).
std::filesystem::path fixtures_dir();

// PATH handling for tests that take programs away or put fakes first.
class ScopedPath {
  public:
    explicit ScopedPath(const std::string& value);
    ~ScopedPath();

  private:
    std::string saved_;
};

// A PATH holding only the given folders plus a folder with links to the named system
// programs (so a test can offer git without ghq, or neither).
std::string path_with_only(const TempDir& scratch, const std::vector<std::string>& programs,
                           const std::vector<std::filesystem::path>& extra_dirs = {});

}  // namespace ostrel::testing
