#pragma once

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
    std::string url(const std::string& path) const;
    std::vector<std::string> request_heads();

    // Thread entry; public for the signal trampoline.
    void serve(void* connection);

  private:
    GSocketService* service_ = nullptr;
    GTlsCertificate* certificate_ = nullptr;
    std::uint16_t port_ = 0;
    std::mutex mutex_;
    std::map<std::string, std::string> responses_;
    std::vector<std::string> request_heads_;
};

// Raw HTTP responses; `headers` are extra lines, each ending in CRLF.
std::string http_ok(const std::string& body, bool with_length = true,
                    const std::string& headers = {});
std::string http_status(int code, const std::string& reason);

// The folder with the test authority and server certificate, made once per test run.
std::filesystem::path test_pki();

}  // namespace ostrel::testing
