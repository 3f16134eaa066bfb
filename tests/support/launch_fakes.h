#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_env.h"

namespace ostrel::testing {

// What one recording fake saw when it was started.
struct LaunchRecord {
    std::string program;
    std::string working_dir;
    int parent_pid = 0;
    std::vector<std::string> args;
};

// A folder of recording fakes standing in for the named programs (and nothing else), and the
// folder their records go to; OSTREL_LAUNCH_LOG points there while the object lives.
class LaunchFakes {
  public:
    LaunchFakes(const TempDir& scratch, const std::vector<std::string>& programs);
    ~LaunchFakes();
    LaunchFakes(const LaunchFakes&) = delete;
    LaunchFakes& operator=(const LaunchFakes&) = delete;

    const std::filesystem::path& bin_dir() const { return bin_; }

    // The launched programs run on their own: waits until `count` records are there (giving
    // up after ten seconds) and gives every record found.
    std::vector<LaunchRecord> wait_for(std::size_t count) const;

    // Forgets the records so far.
    void clear() const;

  private:
    std::filesystem::path bin_;
    std::filesystem::path log_;
};

}  // namespace ostrel::testing
