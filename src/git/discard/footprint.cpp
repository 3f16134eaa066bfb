/*
 * Decides whether writing, removing or deleting a folder at a worktree name would reach anything
 * that the discard's own rows do not account for. `Footprint` holds the root, an `OpenTop` of it,
 * git's status view, the index paths and the rows' `NamedRemovals`. Each check gives a
 * `FootprintCheck`: `in_the_way` holds the first blocker found, and `relies_on` holds the removals
 * or index drops that the action needs. Lookups use `fstatat` relative to the top folder's
 * descriptor and never follow a link. `write` checks the parents, the index paths below the name
 * and what is on disk; `removal` and `folder_deletion` walk a folder's contents.
 */
#include "git/discard/footprint.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "platform/spawn.h"

namespace ostrel::git {
namespace {

enum class Kind { Absent, File, Link, Folder, Unreadable };

// What is at `full`, not following a link; `error` holds the system's text when unreadable.
Kind look(const OpenTop& top, const std::string& name, std::string* error = nullptr) {
    struct stat info {};
    if (fstatat(top.fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        const int number = errno;
        // `ENOTDIR` means a component of the path is not a folder, so nothing can stand at the
        // name.
        if (number == ENOENT || number == ENOTDIR)
            return Kind::Absent;
        if (error)
            *error = platform::os_error_text(number);
        return Kind::Unreadable;
    }
    if (S_ISLNK(info.st_mode))
        return Kind::Link;
    return S_ISDIR(info.st_mode) ? Kind::Folder : Kind::File;
}

// The row's removal that takes `name` away: `name` itself or a folder it lies in.
std::optional<std::string> covering_removal(const NamedRemovals& named, const std::string& name) {
    if (named.files.contains(name) || named.folders.contains(name))
        return name;
    // Parents come shortest first, so the outermost named folder wins: for "a/b/c" with named
    // folders "a" and "a/b", it gives "a".
    for (const std::string& parent : parents(name)) {
        if (named.folders.contains(parent))
            return parent;
    }
    return std::nullopt;
}

}  // namespace

std::vector<std::string> parents(const std::string& name) {
    std::vector<std::string> out;
    // For example, "a/b/c" gives "a" and "a/b"; a name with no '/' gives nothing.
    for (std::size_t at = name.find('/'); at != std::string::npos; at = name.find('/', at + 1))
        out.push_back(name.substr(0, at));
    return out;
}

Footprint::Footprint(const std::string& root, const StatusView& view,
                     const std::set<std::string>& index_paths, const NamedRemovals& named)
    : root_(root), top_(root), view_(view), index_(index_paths), named_(named) {}

std::string Footprint::describe(const std::string& name, bool folder, bool link) const {
    const std::string what = folder ? "folder" : link ? "link" : "file";
    // A folder is described without asking whether git tracks it or lists it.
    if (folder)
        return "a folder is in the way: " + name;
    if (index_.contains(name))
        return "a " + what + " git tracks is in the way: " + name;
    if (view_.lists_untracked(name))
        return "an untracked " + what + " is in the way: " + name;
    // Reached when the name is neither in the index nor listed as untracked.
    return "an ignored " + what + " is in the way: " + name;
}

// Everything in the folder `name` must be taken away by rows (or, for a folder deletion, be
// listed by git as untracked); the first thing that is not is in the way.
void Footprint::check_contents(const std::string& name, FootprintCheck& check,
                               bool untracked_only) const {
    namespace fs = std::filesystem;
    const std::string full = root_ + "/" + name;
    std::error_code error;
    // The `error_code` forms do not throw; the walk stops at the first error, and that error is
    // reported after the loop.
    fs::recursive_directory_iterator it(full, error), end;
    for (; !error && it != end; it.increment(error)) {
        // Turns the entry back into a worktree name: with `full` "/w/a", the entry "/w/a/b" gives
        // "a/b".
        const std::string inner = name + it->path().string().substr(full.size());
        const fs::file_status status = it->symlink_status(error);
        if (error)
            break;
        const bool folder = fs::is_directory(status);
        std::optional<std::string> covered;
        if (untracked_only) {
            if (view_.lists_untracked(inner))
                covered = inner;
        } else {
            covered = covering_removal(named_, inner);
        }
        if (covered) {
            // A folder deletion relies on git's listing alone, so nothing is recorded as relied
            // on.
            if (!untracked_only)
                check.relies_on.push_back(*covered);
            if (folder)
                it.disable_recursion_pending();
            continue;
        }
        // An uncovered folder is walked into and judged by its contents, so an empty one blocks
        // nothing.
        if (!folder) {
            check.in_the_way = describe(inner, false, fs::is_symlink(status));
            return;
        }
    }
    if (error)
        check.in_the_way = "cannot read " + name + ": " + platform::os_error_text(error.value());
}

FootprintCheck Footprint::write(const std::string& name) const {
    FootprintCheck check;
    for (const std::string& parent : parents(name)) {
        // A parent that git tracks as a file blocks the write unless a row drops it from the
        // index.
        if (index_.contains(parent) && !named_.index.contains(parent)) {
            check.in_the_way = describe(parent, false, false);
            return check;
        }
        std::string error;
        const Kind kind = look(top_, parent, &error);
        if (kind == Kind::Unreadable) {
            check.in_the_way = "cannot read " + parent + ": " + error;
            return check;
        }
        // A file or link cannot have anything beneath it, so the check stops here whether a row
        // removes it or not.
        if (kind == Kind::File || kind == Kind::Link) {
            if (auto covered = covering_removal(named_, parent))
                check.relies_on.push_back(*covered);
            else
                check.in_the_way = describe(parent, false, kind == Kind::Link);
            return check;
        }
    }
    const std::string folder = name + "/";
    // The index is sorted, so every path under "name/" follows `lower_bound`, and each must be
    // dropped by a row before a file can take its place.
    for (auto it = index_.lower_bound(folder); it != index_.end() && it->starts_with(folder);
         ++it) {
        if (!named_.index.contains(*it)) {
            check.in_the_way = describe(*it, false, false);
            return check;
        }
        check.relies_on.push_back(*it);
    }
    std::string error;
    const Kind kind = look(top_, name, &error);
    switch (kind) {
        case Kind::Folder:
            check_contents(name, check, false);
            break;
        case Kind::File:
        case Kind::Link:
            // Where the index holds no such file, what is on disk is not the tracked file.
            if (!index_.contains(name)) {
                if (auto covered = covering_removal(named_, name))
                    check.relies_on.push_back(*covered);
                else
                    check.in_the_way = describe(name, false, kind == Kind::Link);
            }
            break;
        case Kind::Unreadable:
            check.in_the_way = "cannot read " + name + ": " + error;
            break;
        case Kind::Absent:
            break;
    }
    return check;
}

FootprintCheck Footprint::removal(const std::string& name) const {
    FootprintCheck check;
    // Only a folder has contents that a removal would also take away; removing a file or link
    // needs nothing more.
    if (look(top_, name) == Kind::Folder)
        check_contents(name, check, false);
    return check;
}

FootprintCheck Footprint::folder_deletion(const std::string& name) const {
    FootprintCheck check;
    // Every entry must be listed as untracked, so a folder holding anything ignored or tracked is
    // in the way.
    check_contents(name, check, true);
    return check;
}

}  // namespace ostrel::git
