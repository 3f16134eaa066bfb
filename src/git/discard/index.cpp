/*
 * Reads the index through `git ls-files -s -v -z`, takes names out of it, and puts earlier entries
 * back through `git update-index`. An IndexState read before a change and one read after it feed
 * write_back_index. It rewrites only names whose entries or tags differ, in one --index-info run,
 * then sets skip-worktree and assume-unchanged again in one run per flag.
 */
#include "git/discard/index.h"

#include "git/fields.h"
#include "git/runner.h"
#include "git/unit_result.h"

namespace ostrel::git {
namespace {

const std::vector<std::string> kNone;

const std::vector<std::string>& entries_of(const IndexEntries& entries, const std::string& name) {
    const auto found = entries.find(name);
    return found == entries.end() ? kNone : found->second;
}

// A name without a stored tag reads as 'H', since read_index_entries keeps only tags other than
// 'H'.
char tag_of(const IndexState& state, const std::string& name) {
    const auto found = state.tags.find(name);
    return found == state.tags.end() ? 'H' : found->second;
}

bool skips_worktree(char tag) {
    return tag == 'S' || tag == 's';
}

// An 's' tag counts here and as skip-worktree, so such a name gets both flags back.
bool assumes_unchanged(char tag) {
    return tag >= 'a' && tag <= 'z';
}

// Sets `flag` on the names given, one run.
Result<Unit> set_flag(const std::string& target_path, const std::string& flag,
                      const std::string& names) {
    // No names means no run of git.
    if (names.empty())
        return Unit{};
    return as_unit(run_git_bytes(target_path, {"update-index", "-z", flag, "--stdin"}, names));
}

// The all-zero hash of the repository's hash length, which with mode 0 removes a name.
std::string zero_hash(const IndexEntries& entries) {
    // Only the first entry is read: for "100644 <40 hex digits> 0" the blanks are at 6 and 47,
    // giving 47 - 6 - 1 = 40 zeros.
    for (const auto& [name, stages] : entries) {
        const std::size_t blank = stages.front().find(' ');
        const std::size_t end = stages.front().find(' ', blank + 1);
        return std::string(end - blank - 1, '0');
    }
    // With no entries at all, 40 zeros are used.
    return std::string(40, '0');
}

}  // namespace

Result<IndexState> read_index_entries(const std::string& target_path) {
    // "<tag> <mode> <hash> <stage>\t<name>"
    auto output = run_git_bytes(target_path, {"ls-files", "-s", "-v", "-z"});
    if (!output)
        return output.error();
    IndexState state;
    for (const std::string& line : split_fields(*output, '\0')) {
        const std::size_t tab = line.find('\t');
        // Lines with no room for "<tag> " before the tab are skipped.
        if (tab == std::string::npos || tab < 2 || line[1] != ' ')
            continue;
        std::string name = line.substr(tab + 1);
        if (line[0] != 'H')
            state.tags[name] = line[0];
        // Each stage of a conflicted name adds one more entry under that name.
        state.entries[std::move(name)].push_back(line.substr(2, tab - 2));
    }
    return state;
}

Result<Unit> drop_from_index(const std::string& target_path, const std::set<std::string>& names) {
    if (names.empty())
        return Unit{};
    std::string input;
    for (const std::string& name : names)
        input.append(name).push_back('\0');
    return as_unit(
        run_git_bytes(target_path, {"update-index", "--force-remove", "-z", "--stdin"}, input));
}

Result<Unit> write_back_index(const std::string& target_path, const std::set<std::string>& names,
                              const IndexState& before, const IndexState& now) {
    std::string input, skipping, assumed;
    const std::string zero = zero_hash(before.entries.empty() ? now.entries : before.entries);
    for (const std::string& name : names) {
        const std::vector<std::string>& was = entries_of(before.entries, name);
        const char tag = tag_of(before, name);
        // Same stages and same tag: there is nothing to write for this name.
        if (was == entries_of(now.entries, name) && tag == tag_of(now, name))
            continue;
        // Written anew, an entry has no flags: they are set again after.
        input.append("0 " + zero + "\t" + name).push_back('\0');
        // A name the index lacked before gets only the removal line, so it leaves the index.
        for (const std::string& entry : was)
            input.append(entry + "\t" + name).push_back('\0');
        if (skips_worktree(tag))
            skipping.append(name).push_back('\0');
        if (assumes_unchanged(tag))
            assumed.append(name).push_back('\0');
    }
    if (input.empty())
        return Unit{};
    // Flags are set only after the entries are written, since writing an entry anew clears them.
    if (auto written =
            as_unit(run_git_bytes(target_path, {"update-index", "-z", "--index-info"}, input));
        !written)
        return written;
    if (auto skipped = set_flag(target_path, "--skip-worktree", skipping); !skipped)
        return skipped;
    return set_flag(target_path, "--assume-unchanged", assumed);
}

}  // namespace ostrel::git
