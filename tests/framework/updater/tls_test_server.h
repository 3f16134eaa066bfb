#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

typedef struct _GSocketService GSocketService;
typedef struct _GTlsCertificate GTlsCertificate;

namespace ostrel::testing {

// An HTTPS server on 127.0.0.1 that answers each path with a canned raw HTTP response and
// closes the connection, keeping each request's head; its certificate comes from a test
// authority (make-test-pki).
class TlsTestServer {
  public:
    explicit TlsTestServer(const std::filesystem::path& pki_dir);
    ~TlsTestServer();
    TlsTestServer(const TlsTestServer&) = delete;
    TlsTestServer& operator=(const TlsTestServer&) = delete;

    void answer(const std::string& path, std::string raw_response);
    // Sends the first `at_once` bytes of the response, then `step_bytes` every `step` until
    // the response is sent or the client goes away.
    void answer_slowly(const std::string& path, std::string raw_response, std::size_t at_once,
                       std::size_t step_bytes, std::chrono::milliseconds step);
    std::string url(const std::string& path) const;
    std::vector<std::string> request_heads();

    // Thread entry; public for the signal trampoline.
    void serve(void* connection);

  private:
    GSocketService* service_ = nullptr;
    GTlsCertificate* certificate_ = nullptr;
    std::uint16_t port_ = 0;
    std::mutex mutex_;
    struct Pace {
        std::size_t at_once = 0, step_bytes = 0;
        std::chrono::milliseconds step{0};
    };
    std::map<std::string, std::pair<std::string, Pace>> responses_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> serving_{0};  // connections being answered; waited for on destruction
    std::vector<std::string> request_heads_;
};

// Raw HTTP responses; `headers` are extra lines, each ending in CRLF.
std::string http_ok(const std::string& body, bool with_length = true,
                    const std::string& headers = {});
std::string http_status(int code, const std::string& reason);

// The folder with the test authority and server certificate, made once per test run.
std::filesystem::path test_pki();

}  // namespace ostrel::testing
