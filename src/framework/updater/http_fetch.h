#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "framework/updater/outcome.h"
#include "framework/updater/slow_transfer.h"

typedef struct _SoupSession SoupSession;
typedef struct _GTlsCertificate GTlsCertificate;

namespace ostrel::framework::updater {

// HTTPS requests of the update client, on the GLib main loop. Server certificates are
// always verified: against the system's authorities (glib-networking), and in a test
// build also against its one extra authority. Plain http is refused, and so is a
// redirect to it. No content coding is asked for or undone: the body is the file's bytes.
// A transfer under `slow` is given up; a Content-Length that is not one number is refused.
class HttpFetch {
  public:
    explicit HttpFetch(const std::string& extra_authority_pem = {}, SlowTransferLimit slow = {});
    ~HttpFetch();
    HttpFetch(const HttpFetch&) = delete;
    HttpFetch& operator=(const HttpFetch&) = delete;

    // Told once, before the first piece: the body's length when the server gives one, and
    // the content coding it names ("" for none or identity), which was not undone.
    using OnStart =
        std::function<void(std::optional<std::uint64_t> length, const std::string& coding)>;
    // Each piece of the body as it arrives; an error text stops the transfer.
    using OnPiece = std::function<Failure(std::string_view piece)>;
    // Told once at the end: absent when the whole body arrived.
    using OnDone = std::function<void(Failure)>;

    // GETs `url`; nothing is told after `on_done`. At most `max_bytes` are accepted.
    void get(const std::string& url, std::uint64_t max_bytes, OnStart on_start, OnPiece on_piece,
             OnDone on_done);

  private:
    SoupSession* session_;
    GTlsCertificate* extra_authority_ = nullptr;
    SlowTransferLimit slow_;
};

}  // namespace ostrel::framework::updater
