#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace ostrel::git {

// One folder that keeps set-aside entries, each under a number, with the file `names` beside
// them listing "<number>\t<name>", NUL-terminated, written before the entry is moved in. It is
// made on first use with `mode` (the repository's sharing); a hidden one, made inside the
// worktree, holds a `.gitignore` of "*" so that git lists nothing of it.
class AsideStore {
  public:
    AsideStore(std::string folder, mode_t mode, bool hidden);
    ~AsideStore();
    AsideStore(const AsideStore&) = delete;
    AsideStore& operator=(const AsideStore&) = delete;

    const std::string& folder() const { return folder_; }
    // Lists `name` under a new `number`, making the folder first; gives why it cannot. A store
    // that failed once is not used again.
    std::optional<std::string> list(const std::string& name, unsigned& number);
    std::string place_of(unsigned number) const;
    // Keeps `bytes` as the file `file` beside the entries.
    std::optional<std::string> keep_note(const std::string& file, const std::string& bytes);
    // Removes the folder and what this store wrote in it; call when it keeps no entry.
    void remove();

  private:
    std::optional<std::string> make();
    std::optional<std::string> write_file(const std::string& file, const std::string& bytes);

    std::string folder_;
    mode_t mode_;
    bool hidden_;
    int names_fd_ = -1;
    unsigned next_ = 0;
    std::optional<std::string> broken_;
    std::vector<std::string> written_;  // files of ours beside the entries
};

// The mode of set-aside folders in the repository whose git folder is `git_dir`: as shared as
// git made that folder (core.sharedRepository: group-writable, maybe setgid), else private.
mode_t aside_folder_mode(const std::string& git_dir);

}  // namespace ostrel::git
