#pragma once

#include <optional>
#include <set>
#include <string>

#include "git/git_error.h"

namespace ostrel::git {

// Why `relative`, a name as the program lists it, must not be acted on inside `root`: it may
// stand for a file whose name is not UTF-8. Listed names are read lossily (such bytes become
// U+FFFD), so a name holding U+FFFD reaches no file, or another file whose name really holds
// it, when a folder along the way holds a name that is not UTF-8 and reads as the same.
std::optional<GitError> lossy_name_refusal(const std::string& root, const std::string& relative);

// Whether a listed name holds U+FFFD, and so may stand for a name that is not UTF-8.
bool holds_replacement(const std::string& name);

// The same refusal for a name the index holds in a form that is not UTF-8 (`index_paths` as git
// writes them), found also when no such file is on disk; `name` is `relative` as git writes it.
std::optional<GitError> lossy_index_name_refusal(const std::set<std::string>& index_paths,
                                                 const std::string& name,
                                                 const std::string& relative);

}  // namespace ostrel::git
