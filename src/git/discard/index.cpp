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

// The all-zero hash of the repository's hash length, which with mode 0 removes a name.
std::string zero_hash(const IndexEntries& entries) {
    for (const auto& [name, stages] : entries) {
        const std::size_t blank = stages.front().find(' ');
        const std::size_t end = stages.front().find(' ', blank + 1);
        return std::string(end - blank - 1, '0');
    }
    return std::string(40, '0');
}

}  // namespace

Result<IndexEntries> read_index_entries(const std::string& target_path) {
    auto output = run_git_bytes(target_path, {"ls-files", "-s", "-z"});
    if (!output)
        return output.error();
    IndexEntries entries;
    for (const std::string& line : split_fields(*output, '\0')) {
        const std::size_t tab = line.find('\t');
        if (tab != std::string::npos)
            entries[line.substr(tab + 1)].push_back(line.substr(0, tab));
    }
    return entries;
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
                              const IndexEntries& before, const IndexEntries& now) {
    std::string input;
    const std::string zero = zero_hash(before.empty() ? now : before);
    for (const std::string& name : names) {
        const std::vector<std::string>& was = entries_of(before, name);
        if (was == entries_of(now, name))
            continue;
        input.append("0 " + zero + "\t" + name).push_back('\0');
        for (const std::string& entry : was)
            input.append(entry + "\t" + name).push_back('\0');
    }
    if (input.empty())
        return Unit{};
    return as_unit(run_git_bytes(target_path, {"update-index", "-z", "--index-info"}, input));
}

}  // namespace ostrel::git
