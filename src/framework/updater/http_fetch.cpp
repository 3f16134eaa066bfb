/*
 * Runs each HTTPS GET of the updater as a heap-allocated Transfer driven by GLib callbacks: get
 * builds the message and the Transfer, the async send leads to on_sent, which checks the status
 * and headers, calls on_start and starts read_next, and each on_piece either finishes or asks for
 * the next piece. Only one read is outstanding at a time, and once a Transfer exists every path
 * ends in Transfer::finish, which deletes it and then calls on_done. A redirect off https or a
 * stalled transfer does not finish directly: stop records the reason and cancels, and the
 * cancelled send or read reports that reason through fail_with.
 */
#include "framework/updater/http_fetch.h"

#include <libsoup/soup.h>

#include "framework/updater/release_description.h"
#include "input/ascii_digits.h"

namespace ostrel::framework::updater {

namespace {

constexpr gsize kPieceSize = 64 * 1024;
// Used as the session's "timeout" property, so a connection that stays silent this many seconds
// fails; a transfer that moves but too slowly is left to SlowTransferWatch.
constexpr guint kIdleTimeoutSeconds = 30;

// One GET in flight; deletes itself once it has told `on_done`.
struct Transfer {
    // The transfer's own references, taken in get and dropped in the destructor, so it can outlive
    // the HttpFetch that started it.
    SoupSession* session;
    GTlsCertificate* extra_authority;  // may be null
    SoupMessage* message = nullptr;
    // Shared by the send and every read, so one cancel from stop ends whichever of them is
    // pending.
    GCancellable* cancellable = g_cancellable_new();
    GInputStream* body = nullptr;
    std::string url;
    std::uint64_t max_bytes = 0;
    std::uint64_t received = 0;
    std::optional<std::uint64_t> length;
    SlowTransferWatch watch;
    // The id of the timeout source running on_watch_tick, or 0 once that source is gone; the
    // destructor removes it only when non-zero.
    guint watch_source = 0;
    Failure stopped;  // why we cancelled, when we did
    HttpFetch::OnStart on_start;
    HttpFetch::OnPiece on_piece;
    HttpFetch::OnDone on_done;

    ~Transfer() {
        if (watch_source)
            g_source_remove(watch_source);
        if (body)
            g_object_unref(body);
        if (message) {
            // Disconnecting first means no accept-certificate or restarted signal can reach this
            // Transfer after it is deleted.
            g_signal_handlers_disconnect_by_data(message, this);
            g_object_unref(message);
        }
        g_object_unref(cancellable);
        if (extra_authority)
            g_object_unref(extra_authority);
        g_object_unref(session);
    }

    void stop(std::string why) {
        // A second stop keeps the first reason, so the report names what first went wrong.
        if (!stopped)
            stopped = std::move(why);
        g_cancellable_cancel(cancellable);
    }

    void finish(Failure failure) {
        // on_done is moved out because delete this destroys the member; calling it afterwards lets
        // it start another get without touching this Transfer.
        auto done = std::move(on_done);
        delete this;
        done(std::move(failure));
    }

    void fail_with(GError* error) {
        // A failure caused by our own cancel reports the reason stop recorded, not the
        // cancellation error; otherwise the GError's message is used, or "unknown error" when
        // there is none.
        std::string text = stopped ? *stopped
                                   : "cannot reach the update server (" + url +
                                         "): " + (error ? error->message : "unknown error");
        g_clear_error(&error);
        finish(std::move(text));
    }
};

// Only reached when the system's authorities did not vouch for the server: a test build
// then checks the chain and the host against its own authority.
gboolean on_accept_certificate(SoupMessage* message, GTlsCertificate* certificate,
                               GTlsCertificateFlags, gpointer data) {
    auto* transfer = static_cast<Transfer*>(data);
    // Without an extra authority the certificate stays refused, so only the system authorities
    // count.
    if (!transfer->extra_authority)
        return FALSE;
    GUri* uri = soup_message_get_uri(message);
    const int port = g_uri_get_port(uri);
    GSocketConnectable* identity =
        g_network_address_new(g_uri_get_host(uri), static_cast<guint16>(port > 0 ? port : 443));
    // Checks both the chain up to extra_authority and that the certificate names the host; any
    // flag set refuses it.
    const GTlsCertificateFlags errors =
        g_tls_certificate_verify(certificate, identity, transfer->extra_authority);
    g_object_unref(identity);
    return errors == 0;
}

// A redirect must stay on https.
void on_restarted(SoupMessage* message, gpointer data) {
    auto* transfer = static_cast<Transfer*>(data);
    char* target = g_uri_to_string(soup_message_get_uri(message));
    // Cancelling through stop makes the pending send fail, and fail_with then reports this text.
    if (!is_https_url(target))
        transfer->stop(std::string("the update server redirected to an address that is not "
                                   "https: ") +
                       target);
    g_free(target);
}

void read_next(Transfer* transfer);

gboolean on_watch_tick(gpointer data) {
    auto* transfer = static_cast<Transfer*>(data);
    if (auto too_slow =
            transfer->watch.note(std::chrono::steady_clock::now(), transfer->received)) {
        // Cleared before returning G_SOURCE_REMOVE, so the destructor does not remove a source
        // GLib is already dropping.
        transfer->watch_source = 0;
        transfer->stop(std::move(*too_slow));
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Every Content-Length the server sent (libsoup joins repeated headers with commas) must be
// the same plain number; libsoup itself would read "-5" as a huge length.
Failure check_content_length(SoupMessageHeaders* headers) {
    const char* joined = soup_message_headers_get_list(headers, "Content-Length");
    if (!joined)
        return std::nullopt;
    std::string_view rest = joined;
    std::optional<std::string_view> first;
    while (true) {
        const std::size_t comma = rest.find(',');
        // find gives npos at the last value, and substr(0, npos) takes the rest.
        const std::string_view value = trimmed(rest.substr(0, comma));
        // At most 19 digits keeps the value below 10^19, inside 64 bits; a sign or any other
        // non-digit is refused.
        if (value.size() > 19 || !input::all_ascii_digits(value))
            return "the update server sent an invalid Content-Length: " + std::string(joined);
        // Values are compared as trimmed text: "10, 10" passes, "10, 11" is refused, and so is
        // "10, 010".
        if (first && *first != value)
            return "the update server sent different Content-Length headers: " +
                   std::string(joined);
        first = value;
        if (comma == std::string_view::npos)
            return std::nullopt;
        rest.remove_prefix(comma + 1);
    }
}

// The coding the server says it applied; identity (or none) is "".
std::string content_coding(SoupMessageHeaders* headers) {
    const char* coding = soup_message_headers_get_list(headers, "Content-Encoding");
    // Repeated headers come back joined, so "gzip, br" is returned whole; only identity, in any
    // letter case, maps to "".
    if (!coding || g_ascii_strcasecmp(std::string(trimmed(coding)).c_str(), "identity") == 0)
        return {};
    return std::string(trimmed(coding));
}

void on_piece(GObject* stream, GAsyncResult* result, gpointer data) {
    auto* transfer = static_cast<Transfer*>(data);
    GError* error = nullptr;
    GBytes* bytes = g_input_stream_read_bytes_finish(G_INPUT_STREAM(stream), result, &error);
    if (!bytes)
        return transfer->fail_with(error);
    gsize size = 0;
    const char* piece = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    // An empty read marks the end of the body; with a known length a short body, say 900 of 1000
    // bytes, is a failure, otherwise the end is success.
    if (size == 0) {
        g_bytes_unref(bytes);
        if (transfer->length && transfer->received != *transfer->length)
            return transfer->finish("the download ended after " +
                                    std::to_string(transfer->received) + " of " +
                                    std::to_string(*transfer->length) + " bytes");
        return transfer->finish(std::nullopt);
    }
    transfer->received += size;
    Failure failure;
    // The cap is checked before on_piece, so a piece that crosses it never reaches the caller:
    // with max_bytes 100, pieces of 64 and 64 stop at 128.
    if (transfer->received > transfer->max_bytes)
        failure =
            "the update server sent more than " + std::to_string(transfer->max_bytes) + " bytes";
    else
        failure = transfer->on_piece(std::string_view(piece, size));
    g_bytes_unref(bytes);
    if (failure)
        return transfer->finish(std::move(failure));
    // The next read starts only after this piece is handled, so pieces reach on_piece in order.
    read_next(transfer);
}

void read_next(Transfer* transfer) {
    g_input_stream_read_bytes_async(transfer->body, kPieceSize, G_PRIORITY_DEFAULT,
                                    transfer->cancellable, on_piece, transfer);
}

void on_sent(GObject* session, GAsyncResult* result, gpointer data) {
    auto* transfer = static_cast<Transfer*>(data);
    GError* error = nullptr;
    // Null when the send failed, including a cancel from stop.
    transfer->body = soup_session_send_finish(SOUP_SESSION(session), result, &error);
    if (!transfer->body)
        return transfer->fail_with(error);
    const guint status = soup_message_get_status(transfer->message);
    if (status < 200 || status > 299) {
        const char* reason = soup_message_get_reason_phrase(transfer->message);
        return transfer->finish("the update server answered " + std::to_string(status) + " " +
                                (reason ? reason : "") + " for " + transfer->url);
    }
    SoupMessageHeaders* headers = soup_message_get_response_headers(transfer->message);
    if (auto bad_length = check_content_length(headers))
        return transfer->finish(std::move(bad_length));
    // A chunked or close-delimited response leaves length unset; then max_bytes alone bounds the
    // body.
    if (soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CONTENT_LENGTH)
        transfer->length =
            static_cast<std::uint64_t>(soup_message_headers_get_content_length(headers));
    if (transfer->length && *transfer->length > transfer->max_bytes)
        return transfer->finish("the update server offers " + std::to_string(*transfer->length) +
                                " bytes, more than " + std::to_string(transfer->max_bytes));
    // Called before the first read_next, so it always precedes every on_piece.
    transfer->on_start(transfer->length, content_coding(headers));
    read_next(transfer);
}

}  // namespace

HttpFetch::HttpFetch(const std::string& extra_authority_pem, SlowTransferLimit slow)
    : session_(soup_session_new_with_options("timeout", kIdleTimeoutSeconds, "user-agent",
                                             "ostrel-updater", nullptr)),
      slow_(slow) {
    // The body is taken as sent: a package labelled gzip by its server is the signed file
    // itself, and lengths count the bytes on the wire.
    soup_session_remove_feature_by_type(session_, SOUP_TYPE_CONTENT_DECODER);
    // A PEM that does not parse leaves extra_authority_ null, and on_accept_certificate then
    // refuses anything the system authorities do not vouch for.
    if (!extra_authority_pem.empty())
        extra_authority_ = g_tls_certificate_new_from_pem(extra_authority_pem.c_str(), -1, nullptr);
}

HttpFetch::~HttpFetch() {
    if (extra_authority_)
        g_object_unref(extra_authority_);
    g_object_unref(session_);
}

void HttpFetch::get(const std::string& url, std::uint64_t max_bytes, OnStart on_start,
                    OnPiece on_piece, OnDone on_done) {
    // These early failures call on_done before get returns, with no Transfer, timer or handlers.
    if (!is_https_url(url))
        return on_done("the update address is not https: " + url);
    SoupMessage* message = soup_message_new(SOUP_METHOD_GET, url.c_str());
    if (!message)
        return on_done("the update address is not valid: " + url);
    // Without the header any coding would be acceptable to the server.
    soup_message_headers_replace(soup_message_get_request_headers(message), "Accept-Encoding",
                                 "identity");
    // The Transfer owns message from here on; its destructor drops that reference.
    auto* transfer = new Transfer{
        .session = SOUP_SESSION(g_object_ref(session_)),
        .extra_authority =
            extra_authority_ ? G_TLS_CERTIFICATE(g_object_ref(extra_authority_)) : nullptr,
        .message = message,
        .url = url,
        .max_bytes = max_bytes,
        .length = std::nullopt,
        .watch = SlowTransferWatch(slow_, std::chrono::steady_clock::now()),
        .stopped = std::nullopt,
        .on_start = std::move(on_start),
        .on_piece = std::move(on_piece),
        .on_done = std::move(on_done),
    };
    g_signal_connect(message, "accept-certificate", G_CALLBACK(on_accept_certificate), transfer);
    g_signal_connect(message, "restarted", G_CALLBACK(on_restarted), transfer);
    // The watch runs from the request's start, so connecting and waiting for headers count toward
    // the slow-transfer window.
    transfer->watch_source =
        g_timeout_add(static_cast<guint>(slow_.tick().count()), on_watch_tick, transfer);
    soup_session_send_async(session_, message, G_PRIORITY_DEFAULT, transfer->cancellable, on_sent,
                            transfer);
}

}  // namespace ostrel::framework::updater
