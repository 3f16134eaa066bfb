#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "git/discard/aside_store.h"
#include "git/discard/discard.h"
#include "git/discard/open_top.h"

namespace ostrel::git {

// The working-tree entries of a discard's targets, moved by rename (no copy) out of the
// worktree before git changes anything, so that a target that fails can be put back as it was.
// They go into a folder of this discard in the repository's git folder; an entry that cannot go
// there (another file system, a git folder that may not be written) goes into a hidden folder at
// the worktree's top, else into one beside it, on its own file system (see AsideStore). A note
// may keep more (the index entries), in the first folder that can be made.
class SetAside {
  public:
    // `folder`: this discard's folder in the git folder (see set_aside_folder).
    SetAside(std::string root, std::string folder);
    ~SetAside();
    SetAside(const SetAside&) = delete;
    SetAside& operator=(const SetAside&) = delete;

    // Keeps `bytes` as the file `file` beside the entries (the index entries they had).
    std::optional<std::string> keep_note(const std::string& file, const std::string& bytes);
    // Moves what stands at `name` below the root out of the way; nothing there is fine.
    // Gives why it could not be moved (the entry is then untouched).
    std::optional<std::string> move_out(const std::string& name);
    // Moves the untracked row at `name` out of the worktree through `move`, as move_out does;
    // the outcome is the mover's (Kept: a folder holding a repository stays). Where no folder
    // can record it (a full disk), the row is deleted in place as `rm -r` would.
    platform::Removal take_out(const std::string& name, const EntryMover& move);
    // Removes what now stands at `name` when `written_by_git` says git wrote it (or it is an
    // empty folder) and moves the kept entry back; a name that was never cleared by move_out
    // is left alone. What another program put there meanwhile stays, and the kept entry with
    // it, in this folder; the text says where.
    std::optional<std::string> put_back(
        const std::string& name, const std::function<bool(const std::string&)>& written_by_git);
    // Whether the entry of `name` was moved here and is kept.
    bool holds(const std::string& name) const { return kept_.contains(name); }
    // Deletes the kept entry of `name`: its target is done. What cannot be deleted stays in
    // the folder, listed in `names`, and so does the folder.
    void drop(const std::string& name);
    // Removes the folders that keep nothing any more.
    void finish();
    // Where the entry of `name` is kept, if it is.
    std::optional<std::string> kept_at(const std::string& name) const;

    // The mode each folder on the way to `name` had when it was first recorded, or none
    // when the folder was absent.
    void record_folders(const std::string& name);
    // Makes the recorded folders of `name` again with their modes, and removes the empty
    // ones that were absent.
    void restore_folders(const std::string& name);

  private:
    // A place where `name` is moved through `move` (given the place), tried in turn: the first
    // folder that records it and on whose file system the move succeeds. Gives why it failed
    // (the entry is then untouched) and whether no folder could record it.
    using Move = std::function<platform::Removal(const std::string& to)>;
    platform::Removal place(const std::string& name, const Move& move, bool& unrecorded);
    std::vector<AsideStore*> stores_for(const std::string& name);
    AsideStore& hidden_store(const std::string& parent);

    struct Kept {
        AsideStore* store;
        unsigned number;
    };
    // Why the kept entry of `name` stays: another program wrote at its place.
    std::string kept_elsewhere(const std::string& name) const;

    std::string root_;
    OpenTop top_;  // names below the root are reached from it
    mode_t mode_;
    AsideStore primary_;
    std::map<std::string, std::unique_ptr<AsideStore>> hidden_;  // by the folder they stand in
    std::map<std::string, Kept> kept_;                           // name -> its kept entry
    std::set<std::string> cleared_;                              // names moved out or found empty
    std::map<std::string, std::optional<mode_t>> folder_modes_;
};

// A folder of its own in `git_dir` for each discard: two discards never share one.
std::string set_aside_folder(const std::string& git_dir);

}  // namespace ostrel::git
