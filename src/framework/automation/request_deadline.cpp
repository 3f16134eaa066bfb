#include "framework/automation/request_deadline.h"

namespace ostrel::framework {

namespace {

// The timer of a request that has not arrived whole; set on the message, so that it goes
// with the message however the request ends.
constexpr const char* kDeadlineKey = "ostrel-request-deadline";

struct Limit {
    guint milliseconds;
    void (*on_late)(SoupServerMessage*);
};

struct LateRequest {
    SoupServerMessage* message;  // alive while the timer is: the timer goes with the message
    void (*on_late)(SoupServerMessage*);
};

void destroy_source(gpointer source) {
    g_source_destroy(static_cast<GSource*>(source));
    g_source_unref(static_cast<GSource*>(source));
}

gboolean on_deadline(gpointer data) {
    const auto* late = static_cast<LateRequest*>(data);
    // Taken off the message first: the message's end must not destroy this source again.
    auto* source =
        static_cast<GSource*>(g_object_steal_data(G_OBJECT(late->message), kDeadlineKey));
    late->on_late(late->message);
    g_source_unref(source);
    return G_SOURCE_REMOVE;
}

void on_request_started(SoupServer*, SoupServerMessage* message, gpointer data) {
    const auto* limit = static_cast<Limit*>(data);
    GSource* source = g_timeout_source_new(limit->milliseconds);
    g_source_set_callback(source, on_deadline, new LateRequest{message, limit->on_late},
                          [](gpointer late) { delete static_cast<LateRequest*>(late); });
    g_source_attach(source, g_main_context_get_thread_default());
    g_object_set_data_full(G_OBJECT(message), kDeadlineKey, source, destroy_source);
}

void on_request_read(SoupServer*, SoupServerMessage* message, gpointer) {
    g_object_set_data(G_OBJECT(message), kDeadlineKey, nullptr);  // destroys the timer
}

}  // namespace

void limit_request_time(SoupServer* server, std::chrono::milliseconds limit,
                        void (*on_late)(SoupServerMessage* message)) {
    g_signal_connect_data(
        server, "request-started", G_CALLBACK(on_request_started),
        new Limit{static_cast<guint>(limit.count()), on_late},
        [](gpointer data, GClosure*) { delete static_cast<Limit*>(data); }, GConnectFlags{});
    g_signal_connect(server, "request-read", G_CALLBACK(on_request_read), nullptr);
}

}  // namespace ostrel::framework
