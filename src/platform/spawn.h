#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ostrel::platform {

// Looks at a running program's process group about every `interval`; `should_end` answering
// true ends the run.
struct RunWatch {
    std::chrono::milliseconds interval{1000};
    std::function<bool(pid_t group)> should_end;
};

struct SpawnOptions {
    // Variables set (or replaced) in the child's environment; the rest is inherited, except
    // `removed_env`.
    std::vector<std::pair<std::string, std::string>> extra_env;
    // The child's working folder; the parent's when absent.
    std::optional<std::string> working_dir;
    // What the child reads on its standard input (bytes as given, NUL included); empty when
    // absent. Only run_captured uses it.
    std::optional<std::string> input = std::nullopt;
    // Names of inherited variables the child starts without.
    std::vector<std::string> removed_env = {};
    // Only run_captured: once the program has exited, whatever it left running in its process
    // group (its own, since it gets its own session) that still holds its output pipes is
    // killed; a daemon that let go of them lives on.
    bool end_process_group = false;
    // Only run_captured: when set, standard output is handed to it piece by piece as it arrives
    // and not kept, so that output of any size takes bounded memory.
    std::function<void(std::string_view)> stdout_stream = {};
    // Only run_captured: when the watch says so, the program and every process of its group
    // that holds its output pipes are killed.
    std::optional<RunWatch> watch = std::nullopt;
};

// A program run to completion with what it wrote to both output streams.
struct CapturedRun {
    // Why the program could not be started ("program not found", or the system's text
    // followed by " (os error N)"); absent when it ran.
    std::optional<std::string> start_failure;
    // The exit code when it exited normally; otherwise absent and `term_signal` is set.
    std::optional<int> exit_code;
    int term_signal = 0;
    // Whether the run was ended by `SpawnOptions::watch`.
    bool ended_by_watch = false;
    std::string stdout_bytes;
    std::string stderr_bytes;

    bool succeeded() const { return !start_failure && exit_code == 0; }
};

// Runs `program` (found on PATH) with `args`, hidden from any terminal: its own session,
// standard input empty or `options.input`, both pipes drained together until it exits; a process
// it leaves in the background keeps running and may keep the pipes, but is not waited for. An
// argument holding a NUL character is refused before anything starts, so it never reaches the
// program truncated.
CapturedRun run_captured(const std::string& program, const std::vector<std::string>& args,
                         const SpawnOptions& options = {});

// Starts `program` (found on PATH) and returns as soon as it runs; it is never waited for
// and never becomes our zombie (see spawn_posix.cpp). Its standard streams are /dev/null, it
// gets its own session, and it keeps running when this process ends. Gives absent once it
// started, else why not: "program not found", or the system's text. NUL is refused as above.
std::optional<std::string> spawn_detached(const std::string& program,
                                          const std::vector<std::string>& args,
                                          const SpawnOptions& options = {});

// The system's description of an error number followed by " (os error N)".
std::string os_error_text(int error_number);

}  // namespace ostrel::platform
