/*
 * Links one recording fake under each requested program name and reads back the records the fakes
 * leave as .record files in the folder named by OSTREL_LAUNCH_LOG. Tests start programs through
 * bin_dir, then poll wait_for until enough records appear.
 */
#include "support/launch_fakes.h"

#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace ostrel::testing {
namespace {

std::vector<std::string> nul_fields(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> fields;
    std::string field;
    // Splitting on NUL lets arguments contain spaces or newlines; a trailing NUL adds no empty
    // field.
    while (std::getline(in, field, '\0'))
        fields.push_back(field);
    return fields;
}

LaunchRecord parse_record(const fs::path& file) {
    const auto fields = nul_fields(file);
    LaunchRecord record;
    // A record with fewer than four fields comes back as an empty LaunchRecord instead of failing.
    if (fields.size() < 4)
        return record;
    record.program = fields[0];
    record.working_dir = fields[1];
    record.parent_pid = std::stoi(fields[2]);
    // The fourth field is skipped, so the arguments start with the fifth.
    record.args.assign(fields.begin() + 4, fields.end());
    return record;
}

std::vector<fs::path> record_files(const fs::path& log) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(log)) {
        if (entry.path().extension() == ".record")
            files.push_back(entry.path());
    }
    return files;
}

}  // namespace

LaunchFakes::LaunchFakes(const TempDir& scratch, const std::vector<std::string>& programs)
    : bin_(scratch.path() / "launch-fakes"), log_(scratch.path() / "launch-log") {
    fs::create_directories(bin_);
    fs::create_directories(log_);
    for (const auto& program : programs)
        fs::create_symlink(fixtures_dir() / "fakes" / "record-launch", bin_ / program);
    setenv("OSTREL_LAUNCH_LOG", log_.c_str(), 1);
}

LaunchFakes::~LaunchFakes() {
    unsetenv("OSTREL_LAUNCH_LOG");
}

void LaunchFakes::clear() const {
    for (const auto& file : record_files(log_))
        fs::remove(file);
}

std::vector<LaunchRecord> LaunchFakes::wait_for(std::size_t count) const {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto files = record_files(log_);
    // Polls every 20 ms. On timeout it still gives whatever records it found, possibly fewer than
    // count, so the caller must check the size.
    while (files.size() < count && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        files = record_files(log_);
    }
    std::vector<LaunchRecord> records;
    for (const auto& file : files)
        records.push_back(parse_record(file));
    return records;
}

}  // namespace ostrel::testing
