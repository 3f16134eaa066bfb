/*
 * Starts the smart_http_server.py fixture under python3 in its own process group, serving root
 * and, when given, credentials. The port comes from the first line the script writes to stdout
 * through a pipe. The destructor kills the whole group and reaps the child.
 */
#include "support/smart_http_server.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "support/test_env.h"

extern char** environ;

namespace ostrel::testing {

SmartHttpServer::SmartHttpServer(const std::filesystem::path& root,
                                 const std::string& credentials) {
    int port_pipe[2];
    if (pipe2(port_pipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stdout becomes the pipe's write end, and its stdin is /dev/null so it never
    // reads the test's input.
    posix_spawn_file_actions_adddup2(&actions, port_pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Group 0 with SETPGROUP puts the child in a new group that it leads, so kill(-pid_) also
    // reaches any processes it starts.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    const std::string script = (fixtures_dir() / "smart_http_server.py").string();
    std::vector<std::string> texts{"python3", script, root.string()};
    if (!credentials.empty())
        texts.push_back(credentials);
    std::vector<char*> argv;
    for (auto& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    const int failed = posix_spawnp(&pid_, "python3", &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The parent closes its write end so that read sees end of file if the child exits without
    // writing a line.
    close(port_pipe[1]);
    std::string line;
    char c;
    // Reads one byte at a time up to the first newline, so nothing past the port line is taken
    // from the pipe.
    while (!failed && read(port_pipe[0], &c, 1) == 1 && c != '\n')
        line += c;
    close(port_pipe[0]);
    if (failed || line.empty())
        throw std::runtime_error("the smart-HTTP server did not start");
    // std::stoi throws if the line does not start with a number.
    port_ = std::stoi(line);
}

SmartHttpServer::~SmartHttpServer() {
    kill(-pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
}

std::string SmartHttpServer::url(const std::string& repository) const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/" + repository;
}

}  // namespace ostrel::testing
