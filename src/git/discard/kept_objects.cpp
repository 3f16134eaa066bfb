#include "git/discard/kept_objects.h"

#include <unistd.h>

#include <atomic>
#include <chrono>

#include "git/runner.h"
#include "git/text.h"

namespace ostrel::git {
namespace {

// A name no other discard, in this process or another, uses at the same time.
std::string unique_ref() {
    static std::atomic<unsigned> count{0};
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return "refs/ostrel-discard/" +
           std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()) +
           "-" + std::to_string(getpid()) + "-" + std::to_string(count++);
}

// `git mktree -z` input: "<mode> <type> <hash>\t<name>\0" per entry from "mode hash stage".
std::string tree_listing(const IndexEntries& entries) {
    std::string listing;
    unsigned number = 0;
    for (const auto& [name, stages] : entries) {
        for (const std::string& entry : stages) {
            const std::size_t blank = entry.find(' ');
            const std::size_t end = entry.find(' ', blank + 1);
            if (blank == std::string::npos || end == std::string::npos ||
                entry.starts_with("160000"))
                continue;
            listing.append(entry.substr(0, blank) + " blob " +
                           entry.substr(blank + 1, end - blank - 1) + "\t" +
                           std::to_string(number++));
            listing.push_back('\0');
        }
    }
    return listing;
}

}  // namespace

std::optional<GitError> KeptObjects::keep(const std::string& target_path,
                                          const IndexEntries& entries) {
    const std::string listing = tree_listing(entries);
    if (listing.empty())
        return std::nullopt;
    // --missing: a partial clone may lack an object; fetching it here would be no help.
    const auto tree = run_git_bytes(target_path, {"mktree", "-z", "--missing"}, listing);
    if (!tree)
        return tree.error();
    std::string ref = unique_ref();
    const auto kept = run_git_bytes(target_path, {"update-ref", ref, trim(*tree), ""});
    if (!kept)
        return kept.error();
    ref_ = std::move(ref);
    return std::nullopt;
}

void KeptObjects::release(const std::string& target_path) {
    if (!ref_)
        return;
    if (run_git_bytes(target_path, {"update-ref", "-d", *ref_}))
        ref_.reset();
}

}  // namespace ostrel::git
