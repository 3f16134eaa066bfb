/*
 * Serves canned HTTPS responses on a loopback port for the updater tests, with a certificate from
 * a test PKI that a fixture script builds once per process. answer and answer_slowly register a
 * raw response for each path. Each connection runs on a GIO service thread: it completes TLS,
 * reads and records the request head, then writes the response at once or in timed steps. mutex_
 * guards the responses and heads shared between the test thread and the service threads. serving_
 * counts live connections so the destructor can wait for them.
 */
#include "tls_test_server.h"

#include <stdexcept>
#include <thread>

#include <gio/gio.h>

#include "support/test_env.h"

namespace ostrel::testing {

namespace {

// Handler for the service's "run" signal, called on a service thread for each accepted connection;
// returning TRUE marks the connection handled.
gboolean on_run(GThreadedSocketService*, GSocketConnection* connection, GObject*, gpointer self) {
    static_cast<TlsTestServer*>(self)->serve(connection);
    return TRUE;
}

// Raises the count on construction and lowers it when destroyed, so every return from serve is
// counted down.
struct Counted {
    std::atomic<int>& count;
    explicit Counted(std::atomic<int>& c) : count(c) { ++count; }
    ~Counted() { --count; }
};

}  // namespace

std::filesystem::path test_pki() {
    // Both statics run once per process: the directory persists, and the script has built the PKI
    // before any path is returned.
    static const TempDir dir;
    static const bool made = [] {
        sh("'" + (fixtures_dir() / "update/make-test-pki").string() + "' '" + dir.str() + "'");
        return true;
    }();
    return made ? dir.path() : std::filesystem::path();
}

TlsTestServer::TlsTestServer(const std::filesystem::path& pki_dir) {
    GError* error = nullptr;
    certificate_ = g_tls_certificate_new_from_files((pki_dir / "server.pem").c_str(),
                                                    (pki_dir / "server.key").c_str(), &error);
    if (!certificate_)
        throw std::runtime_error(error->message);
    // Up to 4 connections are served at once, each on its own service thread.
    service_ = g_threaded_socket_service_new(4);
    GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
    // Port 0 lets the system choose a free port; the actual port is read back from `bound`.
    GSocketAddress* address = g_inet_socket_address_new(loopback, 0);
    GSocketAddress* bound = nullptr;
    if (!g_socket_listener_add_address(G_SOCKET_LISTENER(service_), address, G_SOCKET_TYPE_STREAM,
                                       G_SOCKET_PROTOCOL_TCP, nullptr, &bound, &error))
        throw std::runtime_error(error->message);
    port_ = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
    g_object_unref(bound);
    g_object_unref(address);
    g_object_unref(loopback);
    // `this` is the handler's user data, so the server must outlive the service, which the
    // destructor stops.
    g_signal_connect(service_, "run", G_CALLBACK(on_run), this);
    g_socket_service_start(service_);
}

TlsTestServer::~TlsTestServer() {
    // Set first, so paced writes leave their sleep and the wait below can end early.
    stopping_ = true;
    // A slow answer may still be sleeping; its thread must not outlive us (bounded wait).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (serving_ > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The service is stopped and its listener closed before the objects are released.
    g_socket_service_stop(service_);
    g_socket_listener_close(G_SOCKET_LISTENER(service_));
    g_object_unref(service_);
    g_object_unref(certificate_);
}

void TlsTestServer::answer(const std::string& path, std::string raw_response) {
    std::lock_guard lock(mutex_);
    // A default Pace, with step_bytes 0, makes serve send the whole response at once.
    responses_[path] = {std::move(raw_response), Pace{}};
}

void TlsTestServer::answer_slowly(const std::string& path, std::string raw_response,
                                  std::size_t at_once, std::size_t step_bytes,
                                  std::chrono::milliseconds step) {
    std::lock_guard lock(mutex_);
    // at_once bytes go out first, then step_bytes after each step until the response is sent.
    responses_[path] = {std::move(raw_response), Pace{at_once, step_bytes, step}};
}

std::vector<std::string> TlsTestServer::request_heads() {
    std::lock_guard lock(mutex_);
    return request_heads_;
}

std::string TlsTestServer::url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + path;
}

void TlsTestServer::serve(void* raw_connection) {
    const Counted counted(serving_);
    auto* connection = static_cast<GIOStream*>(raw_connection);
    // tls is released on every exit below.
    GIOStream* tls = g_tls_server_connection_new(connection, certificate_, nullptr);
    if (!tls)
        return;
    if (!g_tls_connection_handshake(G_TLS_CONNECTION(tls), nullptr, nullptr)) {
        g_object_unref(tls);
        return;  // the client refused our certificate
    }
    std::string request;
    char buffer[4096];
    // Reads until the blank line that ends the head; a closed or failing read stops early with
    // what has arrived.
    while (request.find("\r\n\r\n") == std::string::npos) {
        const gssize n = g_input_stream_read(g_io_stream_get_input_stream(tls), buffer,
                                             sizeof buffer, nullptr, nullptr);
        if (n <= 0)
            break;
        request.append(buffer, static_cast<std::size_t>(n));
    }
    // The path lies between the first two spaces: "GET /x HTTP/1.1" gives "/x".
    const std::size_t start = request.find(' ') + 1;
    const std::string path = request.substr(start, request.find(' ', start) - start);
    std::string response;
    Pace pace;
    {
        std::lock_guard lock(mutex_);
        // Heads are recorded without the final blank line, in the order requests arrive.
        request_heads_.push_back(request.substr(0, request.find("\r\n\r\n")));
        const auto it = responses_.find(path);
        // An unregistered path gets a 404 with an empty body.
        response = it == responses_.end() ? http_status(404, "Not Found") : it->second.first;
        pace = it == responses_.end() ? Pace{} : it->second.second;
    }
    GOutputStream* out = g_io_stream_get_output_stream(tls);
    // With step_bytes 0 the whole response goes out at once; otherwise only the first at_once
    // bytes, capped at the response size.
    std::size_t sent = pace.step_bytes ? std::min(pace.at_once, response.size()) : response.size();
    bool open = g_output_stream_write_all(out, response.data(), sent, nullptr, nullptr, nullptr);
    while (open && sent < response.size()) {
        // Slept in short slices so that a closing server is not held up.
        const auto due = std::chrono::steady_clock::now() + pace.step;
        while (!stopping_ && std::chrono::steady_clock::now() < due)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (stopping_)
            break;
        // The last step may be shorter than step_bytes.
        const std::size_t n = std::min(pace.step_bytes, response.size() - sent);
        // Each step is flushed, so the client receives bytes at the set pace and not in one burst
        // at the end.
        open =
            g_output_stream_write_all(out, response.data() + sent, n, nullptr, nullptr, nullptr) &&
            g_output_stream_flush(out, nullptr, nullptr);
        sent += n;
    }
    g_io_stream_close(tls, nullptr, nullptr);
    g_object_unref(tls);
}

// Without a length, the body ends only when the server closes the connection. Each extra header
// must end in "\r\n".
std::string http_ok(const std::string& body, bool with_length, const std::string& headers) {
    return "HTTP/1.1 200 OK\r\nConnection: close\r\n" + headers +
           (with_length ? "Content-Length: " + std::to_string(body.size()) + "\r\n" : "") + "\r\n" +
           body;
}

// A bare status line with an empty body, also used for unregistered paths.
std::string http_status(int code, const std::string& reason) {
    return "HTTP/1.1 " + std::to_string(code) + " " + reason +
           "\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
}

}  // namespace ostrel::testing
