/*
 * Moves a discard's working-tree entries out of the worktree so that a failed target can be put
 * back as it was. move_out and take_out go through place, which tries the stores from stores_for
 * in turn and records each moved entry in kept_ under a store and number. move_out also marks the
 * name in cleared_, and only cleared names are touched again by put_back. drop deletes the kept
 * entry of a target that is done, and finish then removes each store that keeps nothing.
 * record_folders must run before anything moves, so that restore_folders can later compare against
 * the folders as they were.
 */
#include "git/discard/set_aside.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <set>
#include <vector>

#include "git/discard/footprint.h"
#include "platform/remove_beneath.h"
#include "platform/spawn.h"

namespace ostrel::git {
namespace {

std::string system_error() {
    return platform::os_error_text(errno);
}

// Moves `from` to `name` below `top` unless something stands there: a save must not be replaced.
bool move_to_free_place(const std::string& from, int top, const std::string& name) {
    // RENAME_NOREPLACE makes the rename fail with EEXIST when something already stands at the
    // destination, so an earlier save is never replaced.
    if (renameat2(AT_FDCWD, from.c_str(), top, name.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // EINVAL means the file system does not support the flag; any other failure is returned with
    // errno as the rename left it.
    if (errno != EINVAL)
        return false;
    struct stat info {};  // a file system that cannot refuse to replace
    if (fstatat(top, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    return renameat(AT_FDCWD, from.c_str(), top, name.c_str()) == 0;
}

}  // namespace

std::string set_aside_folder(const std::string& git_dir) {
    // The counter tells apart two discards of one process within the same millisecond, and the pid
    // tells apart discards of different processes.
    static std::atomic<unsigned> count{0};
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return git_dir + "/ostrel-discard/" +
           std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()) +
           "-" + std::to_string(getpid()) + "-" + std::to_string(count++);
}

// top_ is built from root_, and primary_ is built from mode_, so these members must stay declared
// in this order.
SetAside::SetAside(std::string root, std::string folder)
    : root_(std::move(root)),
      top_(root_),
      // The folder is <git dir>/ostrel-discard/<id>.
      mode_(aside_folder_mode(folder.substr(0, folder.rfind('/', folder.rfind('/') - 1)))),
      primary_(folder, mode_, false) {}

SetAside::~SetAside() = default;

AsideStore& SetAside::hidden_store(const std::string& parent) {
    // Each store is created once for each parent and reused afterwards, so every entry under one
    // folder shares one hidden folder.
    std::unique_ptr<AsideStore>& store = hidden_[parent];
    if (!store) {
        const std::string id = primary_.folder().substr(primary_.folder().rfind('/') + 1);
        store = std::make_unique<AsideStore>(
            root_ + (parent.empty() ? "" : "/" + parent) + "/.ostrel-discard-" + id, mode_, true);
    }
    return *store;
}

// The git folder's first; then the worktree's top, and the folder the entry stands in, for an
// entry on another file system (a worktree, or a folder of it, that is a mount).
std::vector<AsideStore*> SetAside::stores_for(const std::string& name) {
    // A name without a slash gets only these two stores, because its folder is the top itself.
    std::vector<AsideStore*> stores{&primary_, &hidden_store("")};
    const std::size_t slash = name.rfind('/');
    if (slash != std::string::npos)
        stores.push_back(&hidden_store(name.substr(0, slash)));
    return stores;
}

std::optional<std::string> SetAside::keep_note(const std::string& file, const std::string& bytes) {
    std::optional<std::string> refused;
    // If both stores refuse the note, the refusal of the last one tried is returned.
    for (AsideStore* store : {&primary_, &hidden_store("")}) {
        refused = store->keep_note(file, bytes);
        if (!refused)
            return std::nullopt;
    }
    return refused;
}

platform::Removal SetAside::place(const std::string& name, const Move& move, bool& unrecorded) {
    platform::Removal removal{platform::Removal::Outcome::Failed, "", 0};
    unrecorded = true;
    for (AsideStore* store : stores_for(name)) {
        unsigned number = 0;
        // A store that cannot list the name keeps its reason and the next store is tried.
        // unrecorded stays true only when every store refused.
        if (auto unlisted = store->list(name, number)) {
            removal.error = *unlisted;
            continue;
        }
        unrecorded = false;
        const std::string to = store->place_of(number);
        removal = move(to);
        struct stat info {};
        // The entry counts as kept whenever anything exists at the destination, even after a
        // failed move that left part of it there.
        if (lstat(to.c_str(), &info) == 0)
            kept_[name] = {store, number};  // whatever the mover says, what moved is kept
        // Only a cross-device failure (EXDEV) goes on to the next store, which may lie on the
        // entry's own file system. Any other outcome is final.
        if (removal.outcome != platform::Removal::Outcome::Failed || removal.error_number != EXDEV)
            return removal;
    }
    return removal;
}

std::optional<std::string> SetAside::move_out(const std::string& name) {
    struct stat info {};
    if (fstatat(top_.fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT && errno != ENOTDIR)
            return system_error();
        // The name is marked cleared even though nothing was moved, so that whatever git later
        // writes at this path may be removed by put_back.
        cleared_.insert(name);  // whatever stands there later is git's
        return std::nullopt;
    }
    bool unrecorded = false;
    const platform::Removal removal = place(
        name,
        [&](const std::string& to) {
            if (renameat(top_.fd(), name.c_str(), AT_FDCWD, to.c_str()) == 0)
                return platform::Removal{platform::Removal::Outcome::Removed, "", 0};
            const int number = errno;
            return platform::Removal{platform::Removal::Outcome::Failed,
                                     platform::os_error_text(number), number};
        },
        unrecorded);
    if (removal.outcome != platform::Removal::Outcome::Removed)
        return removal.error;
    cleared_.insert(name);
    return std::nullopt;
}

platform::Removal SetAside::take_out(const std::string& name, const EntryMover& move) {
    bool unrecorded = false;
    platform::Removal removal = place(
        name, [&](const std::string& to) { return move(root_, name, to); }, unrecorded);
    if (unrecorded)  // the user asked for it gone: as `rm -r` would, a repository kept
        return platform::remove_beneath(root_, name, ".git");
    // A mover failure that gave no text gets a generic reason.
    if (removal.outcome == platform::Removal::Outcome::Failed && removal.error.empty())
        removal.error = "Not deleted: cannot set " + name + " aside";
    return removal;
}

std::optional<std::string> SetAside::put_back(
    const std::string& name, const std::function<bool(const std::string&)>& written_by_git) {
    if (!cleared_.contains(name))
        return std::nullopt;  // never moved: what stands there is still the user's
    struct stat info {};
    if (fstatat(top_.fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        // Git writes files and links there; a folder holding anything is another program's.
        const bool folder = S_ISDIR(info.st_mode);
        if (!folder && !written_by_git(name))
            return kept_elsewhere(name);
        // For a folder, AT_REMOVEDIR succeeds only when it is empty. A non-empty folder gives
        // ENOTEMPTY or EEXIST and is left to whoever filled it.
        if (unlinkat(top_.fd(), name.c_str(), folder ? AT_REMOVEDIR : 0) != 0 && errno != ENOENT) {
            if (errno == ENOTEMPTY || errno == EEXIST)
                return kept_elsewhere(name);
            return "cannot remove what git wrote at " + name + ": " + system_error();
        }
    } else if (errno != ENOENT && errno != ENOTDIR) {
        return "cannot read " + name + ": " + system_error();
    }
    const auto kept = kept_.find(name);
    // The name was cleared because it was absent at move_out, so there is nothing to move back.
    if (kept == kept_.end())
        return std::nullopt;
    const std::string from = kept->second.store->place_of(kept->second.number);
    // The move refuses to replace anything, so a file that another program wrote after the removal
    // above stays in place and the kept entry stays in the store.
    if (!move_to_free_place(from, top_.fd(), name))
        return errno == EEXIST
                   ? kept_elsewhere(name)
                   : "cannot put " + name + " back from " + from + ": " + system_error();
    kept_.erase(kept);
    return std::nullopt;
}

std::string SetAside::kept_elsewhere(const std::string& name) const {
    const auto kept = kept_.find(name);
    const std::string what =
        name + " was written by another program during the discard and is " + "left as it is";
    if (kept == kept_.end())
        return what;
    return what + "; what was there before is kept in " +
           kept->second.store->place_of(kept->second.number);
}

void SetAside::drop(const std::string& name) {
    const auto kept = kept_.find(name);
    if (kept == kept_.end())
        return;
    // Never follows a link in the entry: an untracked folder may hold links to anywhere.
    const platform::Removal removal = platform::remove_beneath(
        kept->second.store->folder(), std::to_string(kept->second.number), {});
    // The entry leaves kept_ only when it is gone. Otherwise it remains listed, and finish keeps
    // its store.
    if (removal.outcome == platform::Removal::Outcome::Removed ||
        removal.outcome == platform::Removal::Outcome::Missing)
        kept_.erase(kept);
}

std::optional<std::string> SetAside::kept_at(const std::string& name) const {
    const auto kept = kept_.find(name);
    if (kept == kept_.end())
        return std::nullopt;
    return kept->second.store->place_of(kept->second.number);
}

void SetAside::finish() {
    std::set<const AsideStore*> keeping;
    // A store still holding any entry must survive, because kept_elsewhere and kept_at texts point
    // into it.
    for (const auto& [name, kept] : kept_)
        keeping.insert(kept.store);
    for (auto& [parent, store] : hidden_) {
        if (!keeping.contains(store.get()))
            store->remove();
    }
    if (!keeping.contains(&primary_))
        primary_.remove();
}

void SetAside::record_folders(const std::string& name) {
    for (const std::string& parent : parents(name)) {
        // The first record wins, so names that share a folder keep the mode seen before any of
        // them moved.
        if (folder_modes_.contains(parent))
            continue;
        struct stat info {};
        const bool folder = fstatat(top_.fd(), parent.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                            S_ISDIR(info.st_mode);
        // 07777 keeps the permission bits together with setuid, setgid and sticky. Anything that
        // is not a folder is recorded as absent.
        folder_modes_[parent] = folder ? std::optional<mode_t>(info.st_mode & 07777) : std::nullopt;
    }
}

void SetAside::restore_folders(const std::string& name) {
    const std::vector<std::string> on_the_way = parents(name);
    for (const std::string& parent : on_the_way) {
        const auto recorded = folder_modes_.find(parent);
        if (recorded == folder_modes_.end() || !recorded->second)
            continue;
        struct stat info {};
        // When fstatat fails, info stays zeroed, so the mode check below always resets a folder
        // just made. For example, a recorded 0775 made under umask 022 comes out as 0755 and is
        // then set back to 0775.
        if (fstatat(top_.fd(), parent.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 &&
            mkdirat(top_.fd(), parent.c_str(), *recorded->second) != 0)
            return;
        if ((info.st_mode & 07777) != *recorded->second)
            fchmodat(top_.fd(), parent.c_str(), *recorded->second, 0);  // mkdir applied the umask
    }
    // Folders that were absent are tried in reverse order. Each removal fails harmlessly while the
    // folder still holds something.
    for (auto it = on_the_way.rbegin(); it != on_the_way.rend(); ++it) {
        const auto recorded = folder_modes_.find(*it);
        if (recorded != folder_modes_.end() && !recorded->second)
            unlinkat(top_.fd(), it->c_str(), AT_REMOVEDIR);  // fails unless git made it empty
    }
}

}  // namespace ostrel::git
