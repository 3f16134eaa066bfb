#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "git/result.h"

namespace ostrel::git {

// One changed file. `status` is one of "added", "modified", "deleted", "renamed", "copied",
// "untracked"; callers hand these texts back and compare them exactly.
struct FileChange {
    std::string path;
    std::string status;
    std::optional<std::string> old_path = std::nullopt;
};

// One commit, or the uncommitted changes under the pseudo hash "WORKING_TREE".
struct CommitDetail {
    std::string hash;
    std::string message;
    std::string author;
    std::string date;
    std::vector<FileChange> files = {};
    std::string diff = {};  // never filled: the file list is all the pane needs
};

nlohmann::ordered_json to_json(const FileChange& file);
nlohmann::ordered_json to_json(const CommitDetail& detail);

// The arguments after `git -C <folder>` that show a revision's commit with its files.
std::vector<std::string> commit_show_args(const std::string& commit_hash);

// The files a commit changes, with its header; a revision starting with '-' is refused,
// one naming a tree or a blob too.
Result<CommitDetail> get_commit_detail(const std::string& target_path,
                                       const std::string& commit_hash);

// The changed and untracked files of a working tree as one pseudo commit.
Result<CommitDetail> get_working_tree_diff(const std::string& target_path);

// The readings of `git show -z --name-status` and `git status --porcelain -z` output.
Result<CommitDetail> parse_commit_show(std::string_view output);
std::vector<FileChange> parse_working_tree_status(std::string_view output);

}  // namespace ostrel::git
