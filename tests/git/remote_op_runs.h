#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "git/remote_ops.h"

namespace ostrel::testing {

// Fetch, pull and push, for tests that run the three alike: each gives its error, absent when
// it succeeded.
struct RemoteOpRun {
    const char* name;
    std::function<std::optional<git::GitError>(const std::string&)> run;
};

template <class T>
std::optional<git::GitError> failure_of(const git::Result<T>& result) {
    return result ? std::nullopt : std::optional(result.error());
}

inline std::vector<RemoteOpRun> remote_op_runs() {
    return {{"fetch", [](const std::string& path) { return failure_of(git::git_fetch(path)); }},
            {"pull", [](const std::string& path) { return failure_of(git::git_pull(path)); }},
            {"push", [](const std::string& path) { return failure_of(git::git_push(path)); }}};
}

}  // namespace ostrel::testing
