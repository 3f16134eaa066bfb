#include "git/repository_child.h"

#include <string_view>

#include "git/remote_silence.h"

extern char** environ;

namespace ostrel::git {
namespace {

// What `git rev-parse --local-env-vars` lists, less the user's configuration variables
// (GIT_CONFIG_PARAMETERS, GIT_CONFIG_COUNT and its pairs), plus the namespace and the object
// folder of a push being received.
const std::vector<std::string>& repository_locating_variables() {
    static const std::vector<std::string> names{
        "GIT_DIR",
        "GIT_WORK_TREE",
        "GIT_IMPLICIT_WORK_TREE",
        "GIT_INDEX_FILE",
        "GIT_OBJECT_DIRECTORY",
        "GIT_ALTERNATE_OBJECT_DIRECTORIES",
        "GIT_COMMON_DIR",
        "GIT_NAMESPACE",
        "GIT_PREFIX",
        "GIT_INTERNAL_SUPER_PREFIX",
        "GIT_GRAFT_FILE",
        "GIT_REPLACE_REF_BASE",
        "GIT_NO_REPLACE_OBJECTS",
        "GIT_SHALLOW_FILE",
        "GIT_CONFIG",
        "GIT_QUARANTINE_PATH",
    };
    return names;
}

// Paths are given to git as the names they are; a global glob, case or literal reading would
// make them match other files, or none.
const std::vector<std::string>& pathspec_variables() {
    static const std::vector<std::string> names{
        "GIT_GLOB_PATHSPECS",
        "GIT_NOGLOB_PATHSPECS",
        "GIT_ICASE_PATHSPECS",
        "GIT_LITERAL_PATHSPECS",
    };
    return names;
}

// Every inherited GIT_TRACE* variable: a trace sent to standard output would be read as
// the reply, and one sent to standard error as git's failure text.
std::vector<std::string> trace_variables() {
    std::vector<std::string> names;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view text(*entry);
        if (text.starts_with("GIT_TRACE"))
            names.emplace_back(text.substr(0, text.find('=')));
    }
    return names;
}

void without(platform::SpawnOptions& options, const std::vector<std::string>& names) {
    options.removed_env.insert(options.removed_env.end(), names.begin(), names.end());
}

// ":" is git's own name for "keep the text as it is": a merge keeps its prepared message and
// an interactive rebase its list, as if no editor had been asked for.
void without_editors(platform::SpawnOptions& options) {
    options.extra_env.emplace_back("GIT_EDITOR", ":");
    options.extra_env.emplace_back("GIT_SEQUENCE_EDITOR", ":");
    options.extra_env.emplace_back("GIT_MERGE_AUTOEDIT", "no");
}

}  // namespace

platform::CapturedRun run_repository_child(const std::string& program,
                                           const std::vector<std::string>& args,
                                           platform::SpawnOptions options) {
    without(options, repository_locating_variables());
    without(options, pathspec_variables());
    without(options, trace_variables());
    without_editors(options);
    if (program != "git")
        return platform::run_captured(program, args, options);
    options.watch = remote_silence_watch();
    platform::CapturedRun run = platform::run_captured(program, args, options);
    if (run.ended_by_watch)
        run.stderr_bytes += remote_silence_message();
    return run;
}

}  // namespace ostrel::git
