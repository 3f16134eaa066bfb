#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "git/discard/discard.h"

namespace ostrel::git {

// The working-tree entries of a discard's targets, moved by rename (no copy) into a folder of
// this discard in the repository's git folder before git changes anything, so that a target
// that fails can be put back as it was. Each entry is kept under a number; the file `names`
// beside them lists "<number>\t<name>", NUL-terminated, written before the entry is moved, so
// that a discard that dies halfway leaves everything findable; a note may keep more.
class SetAside {
  public:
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
    // the outcome is the mover's (Kept: a folder holding a repository stays).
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
    // Removes the folder when nothing is kept in it any more.
    void finish();

    // The mode each folder on the way to `name` had when it was first recorded, or none
    // when the folder was absent.
    void record_folders(const std::string& name);
    // Makes the recorded folders of `name` again with their modes, and removes the empty
    // ones that were absent.
    void restore_folders(const std::string& name);

  private:
    std::optional<std::string> open_folder();
    // Lists `name` in `names` under a new `number` for its entry, or gives why it cannot.
    std::optional<std::string> list_name(const std::string& name, unsigned& number);
    std::string place_of(unsigned number) const;
    // Why the kept entry of `name` stays: another program wrote at its place.
    std::string kept_elsewhere(const std::string& name) const;

    std::string root_;
    std::string folder_;
    int names_fd_ = -1;
    unsigned next_ = 0;
    std::vector<std::string> notes_;
    std::map<std::string, unsigned> kept_;  // name -> number of its kept entry
    std::set<std::string> cleared_;         // names moved out or found empty
    std::map<std::string, std::optional<mode_t>> folder_modes_;
};

// A folder of its own in `git_dir` for each discard: two discards never share one.
std::string set_aside_folder(const std::string& git_dir);

}  // namespace ostrel::git
