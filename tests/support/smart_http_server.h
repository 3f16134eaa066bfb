#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace ostrel::testing {

// git's own smart-HTTP server (fixtures/smart_http_server.py: git http-backend behind a small
// CGI host) on a free loopback port, serving the bare repositories under `root`, pushes
// included; with `credentials` ("user:password") every request must carry them. It runs in a
// process group of its own, killed with the hooks it runs when the object goes.
class SmartHttpServer {
  public:
    explicit SmartHttpServer(const std::filesystem::path& root,
                             const std::string& credentials = "");
    ~SmartHttpServer();
    SmartHttpServer(const SmartHttpServer&) = delete;
    SmartHttpServer& operator=(const SmartHttpServer&) = delete;

    // http://127.0.0.1:<port>/<repository>
    std::string url(const std::string& repository) const;

  private:
    pid_t pid_ = 0;
    int port_ = 0;
};

}  // namespace ostrel::testing
