#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include <glib.h>

#include "platform/child_output.h"
#include "platform/spawn.h"

extern char** environ;

namespace ostrel::platform {
namespace {

bool holds_nul(std::string_view text) {
    return text.find('\0') != std::string_view::npos;
}

// Whether any text that would reach the system holds a NUL (and would arrive truncated).
bool any_nul(const std::string& program, const std::vector<std::string>& args,
             const SpawnOptions& options) {
    bool nul = holds_nul(program);
    for (const auto& a : args)
        nul = nul || holds_nul(a);
    for (const auto& [k, v] : options.extra_env)
        nul = nul || holds_nul(k) || holds_nul(v);
    if (options.working_dir)
        nul = nul || holds_nul(*options.working_dir);
    return nul;
}

constexpr const char* kNulRefusal = "nul byte found in provided data";

bool names(std::string_view entry, std::string_view key) {
    return entry.size() > key.size() && entry.substr(0, key.size()) == key &&
           entry[key.size()] == '=';
}

// environ without `options.removed_env` and with `options.extra_env` set on top, as
// "KEY=VALUE" strings.
std::vector<std::string> merged_environment(const SpawnOptions& options) {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        std::string_view entry(*e);
        bool dropped = false;
        for (const auto& [key, value] : options.extra_env)
            dropped = dropped || names(entry, key);
        for (const auto& key : options.removed_env)
            dropped = dropped || names(entry, key);
        if (!dropped)
            env.emplace_back(entry);
    }
    for (const auto& [key, value] : options.extra_env)
        env.push_back(key + "=" + value);
    return env;
}

std::vector<char*> c_pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    out.reserve(texts.size() + 1);
    for (auto& t : texts)
        out.push_back(t.data());
    out.push_back(nullptr);
    return out;
}

std::vector<std::string> argument_vector(const std::string& program,
                                         const std::vector<std::string>& args) {
    std::vector<std::string> texts{program};
    texts.insert(texts.end(), args.begin(), args.end());
    return texts;
}

// Runs in the launched program just before exec, so only async-signal-safe calls: its own
// session and default signal handling, whatever this process ignores or blocks.
void detach_from_us(gpointer) {
    setsid();
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    for (int signal_number = 1; signal_number < NSIG; ++signal_number)
        sigaction(signal_number, &default_action, nullptr);
}

struct Pipe {
    int read_end = -1;
    int write_end = -1;
    ~Pipe() {
        if (read_end >= 0)
            close(read_end);
        if (write_end >= 0)
            close(write_end);
    }
};

// A file in memory holding `bytes`, read from its start: the child's standard input. A file
// rather than a pipe, so writing it can neither block on the child nor raise SIGPIPE here.
int input_file(const std::string& bytes) {
    const int fd = memfd_create("ostrel-input", MFD_CLOEXEC);
    if (fd < 0)
        return -1;
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            close(fd);
            return -1;
        }
        written += static_cast<std::size_t>(n);
    }
    if (lseek(fd, 0, SEEK_SET) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

std::string os_error_text(int error_number) {
    return std::string(std::strerror(error_number)) + " (os error " + std::to_string(error_number) +
           ")";
}

CapturedRun run_captured(const std::string& program, const std::vector<std::string>& args,
                         const SpawnOptions& options) {
    CapturedRun result;
    if (any_nul(program, args, options)) {
        result.start_failure = kNulRefusal;
        return result;
    }

    Pipe out, err;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        result.start_failure = os_error_text(errno);
        return result;
    }
    out.read_end = fds[0];
    out.write_end = fds[1];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        result.start_failure = os_error_text(errno);
        return result;
    }
    err.read_end = fds[0];
    err.write_end = fds[1];

    Pipe input;  // only its read end is used: the input file
    if (options.input) {
        input.read_end = input_file(*options.input);
        if (input.read_end < 0) {
            result.start_failure = os_error_text(errno);
            return result;
        }
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input.read_end >= 0)
        posix_spawn_file_actions_adddup2(&actions, input.read_end, STDIN_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out.write_end, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.write_end, STDERR_FILENO);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    if (options.working_dir) {
        posix_spawn_file_actions_addchdir_np(&actions, options.working_dir->c_str());
    }

    // The child gets its own session (no controlling terminal) and default signal handling,
    // whatever the host process has ignored or blocked.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t no_signals, all_signals;
    sigemptyset(&no_signals);
    sigfillset(&all_signals);
    posix_spawnattr_setsigmask(&attr, &no_signals);
    posix_spawnattr_setsigdefault(&attr, &all_signals);
    posix_spawnattr_setflags(&attr,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> argv_texts = argument_vector(program, args);
    std::vector<char*> argv = c_pointers(argv_texts);
    std::vector<std::string> env_texts = merged_environment(options);
    std::vector<char*> envp = c_pointers(env_texts);

    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        // ENOENT also comes from a working folder that is not there: name that as it is.
        const bool folder_missing =
            rc == ENOENT && options.working_dir && access(options.working_dir->c_str(), F_OK) != 0;
        result.start_failure =
            rc == ENOENT && !folder_missing ? "program not found" : os_error_text(rc);
        return result;
    }

    close(out.write_end);
    out.write_end = -1;
    close(err.write_end);
    err.write_end = -1;
    const GroupEnding ending{options.end_process_group, options.watch ? &*options.watch : nullptr};
    const CollectedExit collected =
        collect_output_until_exit(pid, out.read_end, err.read_end, result.stdout_bytes,
                                  result.stderr_bytes, ending, options.stdout_stream);
    const int status = collected.status;
    result.ended_by_watch = collected.ended_by_watch;
    if (WIFEXITED(status)) {
        result.exit_code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.term_signal = WTERMSIG(status);
    }
    return result;
}

// GLib's spawn without a child pid and without G_SPAWN_DO_NOT_REAP_CHILD double-forks: an
// intermediate child starts the program and exits at once, GLib reaps it before returning, and
// the program is re-parented to init (or the session's subreaper), which reaps it in the end.
// So nothing of ours waits for it and no zombie is left, without touching SIGCHLD (which would
// break the waitpid of run_captured) and without a reaper thread. Unlike a bare fork in this
// multithreaded process, GLib only makes async-signal-safe calls between fork and exec, and
// the exec failure of the grandchild still travels back, so a missing program or working
// folder is reported as a start failure (the terminal fallbacks depend on that).
std::optional<std::string> spawn_detached(const std::string& program,
                                          const std::vector<std::string>& args,
                                          const SpawnOptions& options) {
    if (any_nul(program, args, options))
        return kNulRefusal;
    std::vector<std::string> argv_texts = argument_vector(program, args);
    std::vector<char*> argv = c_pointers(argv_texts);
    std::vector<std::string> env_texts = merged_environment(options);
    std::vector<char*> envp = c_pointers(env_texts);
    const auto flags =
        static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDIN_FROM_DEV_NULL |
                                 G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL);
    GError* error = nullptr;
    const bool started =
        g_spawn_async(options.working_dir ? options.working_dir->c_str() : nullptr, argv.data(),
                      envp.data(), flags, detach_from_us, nullptr, nullptr, &error);
    if (started)
        return std::nullopt;
    std::string reason = error->domain == G_SPAWN_ERROR && error->code == G_SPAWN_ERROR_NOENT
                             ? "program not found"
                             : error->message;
    g_error_free(error);
    return reason;
}

}  // namespace ostrel::platform
