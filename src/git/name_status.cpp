#include "git/name_status.h"

#include "git/text.h"

namespace ostrel::git {
namespace {

const char* status_text(char letter) {
    switch (letter) {
        case 'A':
            return "added";
        case 'D':
            return "deleted";
        case 'R':
            return "renamed";
        case 'C':
            return "copied";
        default:  // M, T, U and the rest
            return "modified";
    }
}

bool is_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// "RM", "MM": a letter for each parent of a merge, where a single status has a score at most.
std::size_t parent_count(const std::string& status) {
    std::size_t letters = 0;
    while (letters < status.size() && is_letter(status[letters]))
        ++letters;
    return letters == status.size() ? letters : 1;
}

}  // namespace

std::vector<FileChange> read_name_status_z(const std::vector<std::string>& fields,
                                           std::size_t first) {
    std::vector<FileChange> files;
    std::size_t i = first;
    while (i < fields.size()) {
        // The status may carry the line break git writes between a commit's header and its list.
        const std::string status = trim(fields[i++]);
        if (status.empty() || i == fields.size())
            continue;
        const bool moved = status.front() == 'R' || status.front() == 'C';
        const std::size_t parents = parent_count(status);
        if (parents > 1) {
            // The first parent's path, the other parents' paths, then the merge's path.
            const std::size_t merged = i + parents;
            if (merged >= fields.size() || fields[merged].empty())
                break;  // cut short
            const std::string& before = fields[i];
            i = merged + 1;
            FileChange change{fields[merged], status_text(status.front())};
            if (moved && before != change.path)
                change.old_path = before;
            files.push_back(std::move(change));
            continue;
        }
        FileChange change{fields[i++], status_text(status.front())};
        if (moved && i < fields.size() && !fields[i].empty()) {
            change.old_path = std::move(change.path);
            change.path = fields[i++];
        }
        files.push_back(std::move(change));
    }
    return files;
}

}  // namespace ostrel::git
