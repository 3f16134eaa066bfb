#include "git/discard/view.h"

#include "git/fields.h"
#include "git/runner.h"

namespace ostrel::git {
namespace {

// Blank-separated fields before the path: "1 XY sub mH mI mW hH hI", the rename's
// "2 XY sub mH mI mW hH hI Xscore", the conflict's "u XY sub m1 m2 m3 mW h1 h2 h3".
std::size_t fields_before_path(char kind) {
    switch (kind) {
        case '1':
            return 8;
        case '2':
            return 9;
        case 'u':
            return 10;
        default:
            return 0;
    }
}

// The text after the `count`th blank; the path may hold blanks of its own.
std::optional<std::string_view> after_blanks(std::string_view entry, std::size_t count) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < count; ++i) {
        at = entry.find(' ', at);
        if (at == std::string_view::npos)
            return std::nullopt;
        ++at;
    }
    return entry.substr(at);
}

}  // namespace

StatusView StatusView::parse(std::string_view output) {
    StatusView view;
    const std::vector<std::string> entries = split_fields(output, '\0');
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string& entry = entries[i];
        if (entry.starts_with("? ")) {
            view.untracked_.insert(entry.substr(2));
            continue;
        }
        const std::size_t count = entry.empty() ? 0 : fields_before_path(entry[0]);
        const auto path = count ? after_blanks(entry, count) : std::nullopt;
        if (!path || path->empty() || entry.size() < 16)
            continue;
        // "1 XY sub mH ...": the current commit's mode, all zeros where it holds no such path.
        // "... mH mI mW ...": the commit's mode at 10, the working tree's at 24.
        TrackedChange change{
            entry.substr(2, 2),
            entry[5] == 'S',
            entry.compare(10, 6, "000000") != 0,
            entry[0] == 'u',
            entry[0] != 'u' && entry.size() > 30 && entry.compare(10, 6, entry, 24, 6) != 0,
            std::nullopt};
        if (entry[0] == '2' && i + 1 < entries.size()) {
            change.source = entries[++i];
            view.sources_.insert(*change.source);
        }
        view.changes_.insert_or_assign(std::string(*path), std::move(change));
    }
    return view;
}

const TrackedChange* StatusView::change_at(const std::string& path) const {
    const auto found = changes_.find(path);
    return found == changes_.end() ? nullptr : &found->second;
}

bool StatusView::lists_as_changed(const std::string& path) const {
    return changes_.contains(path) || sources_.contains(path);
}

bool StatusView::untracked_at_or_under(const std::string& path) const {
    return holds_at_or_under(untracked_, path);
}

bool StatusView::lists_untracked(const std::string& path) const {
    return untracked_.contains(path) || untracked_.contains(path + "/");
}

std::vector<std::string> StatusView::untracked_under(const std::string& path) const {
    const std::string folder = path + "/";
    std::vector<std::string> names;
    for (auto it = untracked_.lower_bound(folder);
         it != untracked_.end() && it->starts_with(folder); ++it)
        names.push_back(*it);
    return names;
}

bool holds_at_or_under(const std::set<std::string>& names, const std::string& path) {
    if (names.contains(path))
        return true;
    const std::string folder = path + "/";
    const auto next = names.lower_bound(folder);
    return next != names.end() && next->starts_with(folder);
}

Result<StatusView> read_status_view(const std::string& target_path) {
    auto output = run_git_bytes(target_path,
                                {"--no-optional-locks", "status", "--porcelain=v2", "-z", "-uall"});
    if (!output)
        return output.error();
    return StatusView::parse(*output);
}

Result<std::set<std::string>> read_index_paths(const std::string& target_path) {
    auto output = run_git_bytes(target_path, {"ls-files", "-z"});
    if (!output)
        return output.error();
    std::vector<std::string> names = split_fields(*output, '\0');
    if (names.back().empty())  // after the last NUL
        names.pop_back();
    return std::set<std::string>(std::make_move_iterator(names.begin()),
                                 std::make_move_iterator(names.end()));
}

}  // namespace ostrel::git
