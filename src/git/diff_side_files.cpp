/*
 * Writes the two files an editor compares for one changed file. For uncommitted changes the old
 * side is the HEAD version as a checkout would write it and the new side is the live file; for a
 * commit the sides are the parent's and the commit's stored versions. A SideWriter turns each git
 * read into a file "<prefix>_<name>" in the given folder, and any version git lacks becomes an
 * empty file. The old side is made first, and its failure stops the new one from being made.
 */
#include "git/diff_side_files.h"

#include <filesystem>

#include "git/lossy_name.h"
#include "git/path_compare.h"
#include "git/repository_child.h"
#include "git/runner.h"
#include "platform/files.h"
#include "platform/spawn.h"

namespace ostrel::git {
namespace {

// The pseudo hash that selects the working-tree path; every other value is treated as a revision.
constexpr std::string_view kWorkingTree = "WORKING_TREE";

// The first seven characters (never a split UTF-8 sequence), or the whole hash.
std::string short_hash(const std::string& hash) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < hash.size(); ++i) {
        // A byte of the form 10xxxxxx continues a UTF-8 sequence, so only the other bytes are
        // counted. For "abcdef0123" the eighth counted byte is at i = 7, which returns "abcdef0".
        const bool starts_character = (static_cast<unsigned char>(hash[i]) & 0xC0) != 0x80;
        if (starts_character && ++characters > 7)
            return hash.substr(0, i);
    }
    return hash;
}

class SideWriter {
  public:
    SideWriter(const DiffRequest& request, const SideFileFolder& folder)
        : request_(request), folder_(folder) {
        name_ = final_component(request.file_path);
        // A path with no final component still gives the side files a name, so none is written as
        // a bare "<prefix>_".
        if (name_.empty())
            name_ = "file";
    }

    Result<std::string> empty(const std::string& prefix) const {
        return write(prefix, "", "空の一時ファイル作成に失敗しました: ");
    }

    // The file as the commit stores it.
    Result<std::string> git_object(const std::string& revision, const std::string& path,
                                   const std::string& prefix) const {
        return git_side({"show"}, revision, path, prefix);
    }

    // The file as a checkout would write it (line ends, clean/smudge filters), which is what
    // git compares the working tree with.
    Result<std::string> checked_out(const std::string& revision, const std::string& path,
                                    const std::string& prefix) const {
        return git_side({"cat-file", "--filters"}, revision, path, prefix);
    }

    std::string working_file() const {
        return (std::filesystem::path(request_.repo_path) / request_.file_path).string();
    }

  private:
    Result<std::string> git_side(const std::vector<std::string>& reading,
                                 const std::string& revision, const std::string& path,
                                 const std::string& prefix) const {
        // The repository path is checked on every read, before git runs.
        if (auto checked = validate_repo_path(request_.repo_path); !checked)
            return checked.error();
        // A leading '-' would make git read the revision as an option.
        if (!revision.empty() && revision.front() == '-')
            return exec_error("Revision cannot start with '-'");
        std::vector<std::string> args{"-C", request_.repo_path};
        args.insert(args.end(), reading.begin(), reading.end());
        // "<revision>:<path>" names the file's blob at that revision.
        args.push_back(revision + ":" + path);
        const auto run = run_repository_child("git", args);
        // Only a failure to start git is an error; a git that ran and exited non-zero falls
        // through to an empty side.
        if (run.start_failure) {
            return exec_error("Gitオブジェクトの取得に失敗しました: " + *run.start_failure,
                              *run.start_failure);
        }
        // A version git does not have (unknown revision, no parent, no such file then) is
        // shown as an empty side.
        if (run.exit_code != 0)
            return empty(prefix);
        return write(prefix, run.stdout_bytes, "一時ファイルの書き込みに失敗しました: ");
    }

    Result<std::string> write(const std::string& prefix, std::string_view bytes,
                              const std::string& message) const {
        // For example, prefix "HEAD_old" and file "src/a.txt" give "<folder>/HEAD_old_a.txt".
        const std::string path = folder_.path + "/" + prefix + "_" + name_;
        // A folder marked unusable fails every write, empty sides included, before anything
        // touches the disk.
        std::optional<std::string> failure = folder_.unusable;
        if (!failure)
            failure = platform::write_file_not_following_links(path, bytes);
        if (failure)
            return exec_error(message + *failure, *failure);
        return path;
    }

    const DiffRequest& request_;
    const SideFileFolder& folder_;
    std::string name_;
};

Result<DiffSides> working_tree_sides(const DiffRequest& r, const SideFileFolder& folder) {
    // The editor would be shown another file, or none.
    if (auto refusal = lossy_name_refusal(r.repo_path, r.file_path))
        return *refusal;
    const SideWriter sides(r, folder);
    const std::string& status = r.status;
    // A renamed file's HEAD version is read under its old path, falling back to the new path when
    // no old path is given.
    auto old_side = status == "added" || status == "untracked" ? sides.empty("empty")
                    : status == "renamed"
                        ? sides.checked_out("HEAD", r.old_path.value_or(r.file_path), "HEAD_old")
                        : sides.checked_out("HEAD", r.file_path, "HEAD");
    if (!old_side)
        return old_side.error();
    // The new side is the working-tree file itself, not a copy, so nothing is written for it.
    auto new_side = status == "deleted" ? sides.empty("deleted") : Result(sides.working_file());
    if (!new_side)
        return new_side.error();
    return DiffSides{*old_side, *new_side};
}

Result<DiffSides> commit_sides(const DiffRequest& r, const SideFileFolder& folder) {
    const std::string short_name = short_hash(r.commit_hash);
    // The prefix becomes part of a file name inside the folder: a separator would lead out.
    if (short_name.find('/') != std::string::npos)
        return exec_error("Commit hash cannot contain '/'");
    const SideWriter sides(r, folder);
    const std::string& status = r.status;
    // "^" names the first parent; a root commit has none, so git exits non-zero and its old side
    // comes out empty.
    const std::string parent = r.commit_hash + "^";
    const std::string old_path =
        status == "renamed" ? r.old_path.value_or(r.file_path) : r.file_path;
    auto old_side = status == "added" ? sides.empty("empty")
                                      : sides.git_object(parent, old_path, short_name + "_parent");
    if (!old_side)
        return old_side.error();
    auto new_side = status == "deleted" ? sides.empty("deleted")
                                        : sides.git_object(r.commit_hash, r.file_path, short_name);
    if (!new_side)
        return new_side.error();
    return DiffSides{*old_side, *new_side};
}

}  // namespace

Result<DiffSides> write_diff_sides(const DiffRequest& request, const SideFileFolder& folder) {
    // The request's hash alone chooses between the two ways of making the sides.
    return request.commit_hash == kWorkingTree ? working_tree_sides(request, folder)
                                               : commit_sides(request, folder);
}

}  // namespace ostrel::git
