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
        FileChange change{fields[i++], status_text(status.front())};
        const bool moved = status.front() == 'R' || status.front() == 'C';
        if (moved && i < fields.size() && !fields[i].empty()) {
            change.old_path = std::move(change.path);
            change.path = fields[i++];
        }
        files.push_back(std::move(change));
    }
    return files;
}

}  // namespace ostrel::git
