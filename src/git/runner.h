#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "git/result.h"
#include "platform/spawn.h"

namespace ostrel::git {

enum class Trim { Both, EndOnly, None };

// Runs a program to completion, hidden, and gives its standard output decoded as UTF-8
// (invalid bytes replaced) and trimmed as asked, or an ExecError:
// "Failed to execute <program>: <reason>" or "Command <program> failed" with its stderr.
Result<std::string> run_program(const std::string& program, const std::vector<std::string>& args,
                                Trim trim = Trim::Both, const platform::SpawnOptions& options = {});

// The folder check every git run makes first; gives the trimmed path.
Result<std::string> validate_repo_path(const std::string& path);

// `git -C <path> <args>` after the folder check; the path reaches git untrimmed.
Result<std::string> run_git(const std::string& path, const std::vector<std::string>& args);

// As run_git, but an exit with `also_success` counts as success too (git's way of saying
// that there was nothing to do, for some commands).
Result<std::string> run_git_accepting(const std::string& path, const std::vector<std::string>& args,
                                      int also_success);

// As run_git, but only the end of the output is trimmed (a leading status blank matters).
Result<std::string> run_git_keep_start(const std::string& path,
                                       const std::vector<std::string>& args);

// As run_git, but the output is given as git wrote it: names that are not UTF-8 stay intact.
// `input`, when given, is git's standard input.
Result<std::string> run_git_bytes(const std::string& path, const std::vector<std::string>& args,
                                  std::optional<std::string> input = std::nullopt);

// As run_git_bytes, but the output is handed to `stream` piece by piece as git writes it and
// not kept: output of any size takes bounded memory.
Result<Unit> run_git_streamed(const std::string& path, const std::vector<std::string>& args,
                              std::function<void(std::string_view)> stream,
                              std::optional<std::string> input = std::nullopt);

}  // namespace ostrel::git
