#include "git/discard/filter_failure.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "git/fields.h"
#include "git/runner.h"

namespace ostrel::git {
namespace {

// "filter.<driver>.<key>" -> "<driver>" when the key is `key`.
std::optional<std::string> driver_of_key(const std::string& name, const std::string& key) {
    const std::string prefix = "filter.", suffix = "." + key;
    if (!name.starts_with(prefix) || !name.ends_with(suffix) ||
        name.size() <= prefix.size() + suffix.size())
        return std::nullopt;
    return name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
}

// Each driver's value of `filter.<driver>.<key>` (the last one given), in one run;
// `--type=bool` makes booleans "true" or "false".
std::map<std::string, std::string> driver_settings(const std::string& target_path,
                                                   const std::string& key, bool boolean) {
    std::vector<std::string> args{"config", "-z"};
    if (boolean)
        args.push_back("--type=bool");
    args.insert(args.end(), {"--get-regexp", "^filter\\..*\\." + key + "$"});
    std::map<std::string, std::string> settings;
    const auto listing = run_git_bytes(target_path, args);
    if (!listing)
        return settings;  // none set (exit 1), or unreadable: nothing to try
    // "<name>\n<value>\0" per setting.
    for (const std::string& entry : split_fields(*listing, '\0')) {
        const std::size_t line = entry.find('\n');
        if (line == std::string::npos)
            continue;
        if (auto driver = driver_of_key(entry.substr(0, line), key))
            settings[*driver] = entry.substr(line + 1);
    }
    return settings;
}

// Each path's filter attribute, in one run: "<path>\0filter\0<value>\0" per path.
std::map<std::string, std::string> filters_of(const std::string& target_path,
                                              const std::vector<std::string>& paths) {
    std::string input;
    for (const std::string& path : paths)
        input.append(path).push_back('\0');
    std::map<std::string, std::string> filters;
    const auto attributes =
        run_git_bytes(target_path, {"check-attr", "-z", "--stdin", "filter"}, std::move(input));
    if (!attributes)
        return filters;
    const std::vector<std::string> fields = split_fields(*attributes, '\0');
    for (std::size_t i = 0; i + 2 < fields.size(); i += 3)
        filters[fields[i]] = fields[i + 2];
    return filters;
}

// Whether git's batch input, "<blob> <path>" a line, gives back `path` as it is: it drops the
// blanks after the first and a carriage return at the end.
bool fits_a_batch_line(const std::string& path) {
    return path.find('\n') == std::string::npos && !path.starts_with(' ') &&
           !path.starts_with('\t') && !path.ends_with('\r');
}

// Removes the file when it goes.
struct TemporaryFile {
    std::string path;
    ~TemporaryFile() {
        if (!path.empty())
            unlink(path.c_str());
    }
};

// The current commit's blob of each path, in one run; fewer when git could not tell.
std::vector<std::string> committed_blobs(
    const std::string& target_path, const std::vector<std::pair<std::string, std::string>>& paths) {
    std::string input;
    for (const auto& [path, driver] : paths)
        input += "HEAD:" + path + "\n";
    const auto listing = run_git_bytes(
        target_path, {"cat-file", "--batch-check=%(objectname) %(objecttype)"}, std::move(input));
    std::vector<std::string> blobs;
    if (!listing)
        return blobs;
    for (const std::string& line : split_fields(*listing, '\n')) {
        if (line.ends_with(" blob"))
            blobs.push_back(line.substr(0, line.size() - 5));
        else if (!line.empty())
            return {};  // a path the commit does not hold as a file: git decides
    }
    return blobs;
}

}  // namespace

std::optional<std::string> required_filter_of(const std::string& target_path,
                                              const std::string& path) {
    // "<path>\0filter\0<value>\0"; the value is a driver's name, or "unspecified", "unset", "set".
    const auto attribute = run_git_bytes(target_path, {"check-attr", "-z", "filter", "--", path});
    if (!attribute)
        return std::nullopt;
    const std::vector<std::string> fields = split_fields(*attribute, '\0');
    if (fields.size() < 3)
        return std::nullopt;
    const std::string& driver = fields[2];
    if (driver == "unspecified" || driver == "unset" || driver == "set")
        return std::nullopt;
    const auto required =
        run_git_bytes(target_path, {"config", "--type=bool", "filter." + driver + ".required"});
    if (!required || *required != "true\n")
        return std::nullopt;
    return driver;
}

std::map<std::string, std::string> failing_smudges(const std::string& target_path,
                                                   const std::vector<std::string>& paths) {
    std::map<std::string, std::string> failing;
    TemporaryFile marks{(std::filesystem::temp_directory_path() / "ostrel-smudge-XXXXXX").string()};
    const int fd = mkstemp(marks.path.data());
    if (fd < 0) {
        marks.path.clear();
        return failing;
    }
    close(fd);
    const auto required = driver_settings(target_path, "required", true);
    const auto smudges = driver_settings(target_path, "smudge", false);
    const auto processes = driver_settings(target_path, "process", false);
    std::set<std::string> wrapped;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> tried;  // path, driver
    for (const auto& [path, driver] : filters_of(target_path, paths)) {
        const auto needed = required.find(driver);
        const auto smudge = smudges.find(driver);
        if (needed == required.end() || needed->second != "true" || smudge == smudges.end() ||
            processes.contains(driver) || !fits_a_batch_line(path))
            continue;
        // The driver's own command, as git runs it; when it fails, its path (git puts it for %f,
        // quoted) is noted, and git, told the filter is not required, goes on to the next.
        if (wrapped.insert(driver).second) {
            args.insert(args.end(), {"-c",
                                     "filter." + driver + ".smudge=(\n" + smudge->second +
                                         "\n) || printf '%s\\n' %f >> '" + marks.path + "'",
                                     "-c", "filter." + driver + ".required=false"});
        }
        tried.emplace_back(path, driver);
    }
    if (tried.empty())
        return failing;
    // "<blob> <path>" per path: the path after the first blank may hold blanks of its own.
    const std::vector<std::string> blobs = committed_blobs(target_path, tried);
    if (blobs.size() != tried.size())
        return failing;
    std::string input;
    for (std::size_t i = 0; i < tried.size(); ++i)
        input += blobs[i] + " " + tried[i].first + "\n";
    args.insert(args.end(), {"cat-file", "--batch", "--filters"});
    const auto run = run_git_streamed(
        target_path, args, [](std::string_view) {}, std::move(input));
    std::ifstream in(marks.path, std::ios::binary);
    std::set<std::string> marked;
    for (std::string line; run && std::getline(in, line);)
        marked.insert(line);
    for (const auto& [path, driver] : tried) {
        if (marked.contains(path))
            failing[path] = driver;
    }
    return failing;
}

}  // namespace ostrel::git
