/*
 * Snapshots a worktree for tests and compares snapshots. take_snapshot walks everything below the
 * root except the root's .git, recording each entry's type, mode and content, then adds one key
 * per index entry from git ls-files. changed_keys reports keys that were added, removed or changed
 * between two snapshots. key_name strips the "disk:" or "index:" prefix for messages.
 */
#include "git/worktree_snapshot.h"

#include <sys/stat.h>

#include <fstream>
#include <set>

#include "support/test_env.h"

namespace fs = std::filesystem;

namespace ostrel::testing {
namespace {

// lstat does not follow links, so a link is recorded by its target. The mode is kept in decimal,
// so 0644 becomes "420".
std::string describe(const fs::path& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0)
        return "unreadable";
    const std::string mode = std::to_string(info.st_mode & 07777);
    if (S_ISLNK(info.st_mode))
        return "link -> " + fs::read_symlink(path).string();
    if (S_ISDIR(info.st_mode))
        return "folder " + mode;
    std::ifstream in(path, std::ios::binary);
    return "file " + mode + " " + std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

WorktreeSnapshot take_snapshot(const fs::path& root) {
    WorktreeSnapshot snapshot;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        // Only the root's own .git is skipped; a .git deeper down is recorded like any folder.
        if (it->path() == root / ".git") {
            it.disable_recursion_pending();
            continue;
        }
        snapshot["disk:" + it->path().lexically_relative(root).generic_string()] =
            describe(it->path());
    }
    // "mode hash stage<TAB>name", NUL-terminated; an unmerged name has one entry per stage.
    const std::string listing = sh("git ls-files -s -z | tr '\\0' '\\n'", root);
    std::size_t start = 0;
    while (start < listing.size()) {
        std::size_t end = listing.find('\n', start);
        if (end == std::string::npos)
            end = listing.size();
        const std::string line = listing.substr(start, end - start);
        const std::size_t tab = line.find('\t');
        if (tab != std::string::npos)
            snapshot["index:" + line.substr(tab + 1)] += line.substr(0, tab) + ";";
        start = end + 1;
    }
    return snapshot;
}

std::string changed_keys(const WorktreeSnapshot& before, const WorktreeSnapshot& after) {
    std::set<std::string> keys;
    for (const auto& [key, value] : before) {
        const auto found = after.find(key);
        if (found == after.end() || found->second != value)
            keys.insert(key);
    }
    // The second pass catches keys present only after. The std::set sorts all keys and drops
    // duplicates.
    for (const auto& [key, value] : after) {
        if (!before.contains(key))
            keys.insert(key);
    }
    std::string out;
    for (const std::string& key : keys)
        out += key + "\n";
    return out;
}

// Cuts at the first colon, so colons inside the name survive: "disk:a:b" gives "a:b".
std::string key_name(const std::string& key) {
    return key.substr(key.find(':') + 1);
}

}  // namespace ostrel::testing
