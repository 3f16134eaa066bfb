#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <string>
#include <thread>

#include <gtk/gtk.h>
#include <libsoup/soup.h>

#include "app_identity.h"
#include "framework/app.h"
#include "framework/automation/automation.h"
#include "framework/automation/page_reload.h"
#include "framework/automation/request_deadline.h"
#include "framework/automation/request_handler.h"
#include "framework/automation/webdriver.h"
#include "framework/random_token.h"
#include "framework/web_window.h"
#include "platform/tcp_owner.h"

namespace ostrel::framework {

namespace {

using webdriver::Answer;
using webdriver::failure;
using webdriver::RouteKind;
using webdriver::success;

// The largest request body read; larger ones are refused before they are read.
constexpr std::uint64_t kMaxBodyBytes = 16 << 20;
// How long a request may take to arrive whole, headers and body.
constexpr std::chrono::seconds kRequestTime{10};
// The longest wait for a page a job will measure (a day): the standard's limits reach 2^53 ms.
constexpr std::uint64_t kMaxWaitMs = 24 * 3600 * 1000;
// How often a page job looks again for a page that is still on its way.
constexpr guint kPageRetryMs = 50;

std::string json_text(const Answer& answer) {
    return answer.body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void send(SoupServerMessage* message, const Answer& answer) {
    const std::string body = json_text(answer);
    // Every answer ends its connection: the server does not notice a kept-alive client that
    // goes away while it waits for the next request (nor time out an idle one), and would
    // hold its socket for ever. A client simply connects again for its next request.
    soup_message_headers_replace(soup_server_message_get_response_headers(message), "Connection",
                                 "close");
    soup_server_message_set_status(message, answer.status, nullptr);
    soup_server_message_set_response(message, "application/json; charset=utf-8", SOUP_MEMORY_COPY,
                                     body.data(), body.size());
}

// Answers a request refused on its headers straight on its socket and shuts the connection:
// the server would otherwise read the whole body, however large, before answering.
void refuse_now(SoupServerMessage* message, const Answer& answer) {
    send(message, answer);  // marks it answered, so that no handler runs it
    const std::string body = json_text(answer);
    const std::string reply = "HTTP/1.1 " + std::to_string(answer.status) + " " +
                              soup_status_get_phrase(answer.status) +
                              "\r\nContent-Type: application/json; charset=utf-8\r\n"
                              "Content-Length: " +
                              std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    GSocket* socket = soup_server_message_get_socket(message);
    // A fresh connection's send buffer takes these few hundred bytes whole.
    g_socket_send(socket, reply.data(), reply.size(), nullptr, nullptr);
    g_socket_shutdown(socket, TRUE, TRUE, nullptr);
}

Answer refused(unsigned status, std::string_view why) {
    Answer answer = failure("unknown error", why);
    answer.status = status;
    return answer;
}

void refuse_late(SoupServerMessage* message) {
    refuse_now(message, refused(408, "the request did not arrive whole within " +
                                         std::to_string(kRequestTime.count()) + " seconds"));
}

class AutomationEndpoint;

// A request that needs the main thread: carried there and back.
struct MainThreadJob {
    AutomationEndpoint* endpoint;
    SoupServerMessage* message;
    RouteKind kind;
    webdriver::PageJob page;
    std::uint64_t page_load_ms;
    Answer answer;
    gint64 page_deadline = 0;  // monotonic; until then a job waits for the page's bridge
};

class AutomationEndpoint : public Plugin {
  public:
    explicit AutomationEndpoint(std::uint16_t port) : port_(port) {}

    std::string name() const override { return "automation-endpoint"; }

    std::optional<std::string> start(App& app, const nlohmann::ordered_json&) override {
        app_ = &app;
        std::promise<std::string> listening;
        std::future<std::string> outcome = listening.get_future();
        thread_ = std::thread([this, &listening] { serve(listening); });
        std::string error = outcome.get();
        if (!error.empty()) {
            thread_.join();
            return "cannot listen on 127.0.0.1:" + std::to_string(port_) + ": " + error;
        }
        return std::nullopt;
    }

    void on_exit(App&) override {
        if (loop_)
            g_main_loop_quit(loop_);
        if (thread_.joinable())
            thread_.detach();
    }

    // Server thread.
    static void on_headers(SoupServer*, SoupServerMessage* message, const char*, GHashTable*,
                           gpointer self) {
        if (auto refusal = static_cast<AutomationEndpoint*>(self)->refusal(message))
            refuse_now(message, *refusal);
    }
    static void on_request(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                           gpointer self) {
        if (soup_server_message_get_status(message) != 0)
            return;  // refused on its headers
        // Nothing a request throws may end the server's thread, and with it the program.
        try {
            static_cast<AutomationEndpoint*>(self)->answer_request(message, path ? path : "/");
        } catch (const std::exception& e) {
            send(message, failure("unknown error", e.what()));
        }
    }

    // Main thread.
    static gboolean run_on_main(gpointer data);
    static void on_script_done(GObject* view, GAsyncResult* result, gpointer data);
    static void on_snapshot(GObject* view, GAsyncResult* result, gpointer data);
    static void finish(MainThreadJob* job);

  private:
    void serve(std::promise<std::string>& listening) {
        context_ = g_main_context_new();
        g_main_context_push_thread_default(context_);
        SoupServer* server = soup_server_new("server-header", "ostrel-automation", nullptr);
        soup_server_add_early_handler(server, nullptr, on_headers, this, nullptr);
        soup_server_add_handler(server, nullptr, on_request, this, nullptr);
        limit_request_time(server, kRequestTime, refuse_late);
        GError* error = nullptr;
        if (!soup_server_listen_local(server, port_, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
            listening.set_value(error ? error->message : "unknown error");
            g_clear_error(&error);
            g_object_unref(server);
            g_main_context_pop_thread_default(context_);
            return;
        }
        loop_ = g_main_loop_new(context_, FALSE);
        listening.set_value("");
        g_main_loop_run(loop_);
        g_object_unref(server);
        g_main_context_pop_thread_default(context_);
    }

    // Why a request is refused as soon as its headers are in; absent when it may go on.
    std::optional<Answer> refusal(SoupServerMessage* message) const {
        if (!from_this_user(message))
            return refused(403, "only the user running the program may automate it");
        SoupMessageHeaders* headers = soup_server_message_get_request_headers(message);
        // Browsers send Origin; a page elsewhere must not drive the program.
        if (soup_message_headers_get_one(headers, "Origin") || !names_this_endpoint(message))
            return refused(403, "only local automation clients are served");
        switch (soup_message_headers_get_encoding(headers)) {
            case SOUP_ENCODING_NONE:
                return std::nullopt;
            case SOUP_ENCODING_CONTENT_LENGTH:
                return body_length_refusal(soup_message_headers_get_one(headers, "Content-Length"));
            default:  // a body of unknown length could grow without end
                return refused(411, "the request body needs a Content-Length");
        }
    }

    // Whether both the Host header and the request's target name this endpoint: a loopback
    // name and the port the request came in on.
    static bool names_this_endpoint(SoupServerMessage* message) {
        const char* host =
            soup_message_headers_get_one(soup_server_message_get_request_headers(message), "Host");
        GSocketAddress* local = soup_server_message_get_local_address(message);
        GUri* target = soup_server_message_get_uri(message);
        if (!host || !G_IS_INET_SOCKET_ADDRESS(local) || !target || !g_uri_get_host(target))
            return false;
        const std::uint16_t port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(local));
        return webdriver::host_names_endpoint(host, port) &&
               webdriver::target_names_endpoint(g_uri_get_host(target), g_uri_get_port(target),
                                                port);
    }

    // A length that is not plain digits is answered at once: read as a number it could claim
    // a body that never comes, and hold the connection to its deadline.
    static std::optional<Answer> body_length_refusal(const char* text) {
        const auto length = webdriver::read_content_length(text ? text : "");
        if (!length)
            return refused(400, "the Content-Length is not a number of bytes: \"" +
                                    std::string(text ? text : "") + "\"");
        if (*length > kMaxBodyBytes)
            return refused(413, "the request body is larger than 16 MiB");
        return std::nullopt;
    }

    // Whether the client's end of the connection belongs to the user running the program.
    static bool from_this_user(SoupServerMessage* message) {
        sockaddr_in client{}, server{};
        if (!g_socket_address_to_native(soup_server_message_get_remote_address(message), &client,
                                        sizeof(client), nullptr) ||
            !g_socket_address_to_native(soup_server_message_get_local_address(message), &server,
                                        sizeof(server), nullptr) ||
            client.sin_family != AF_INET)
            return false;
        const std::optional<uid_t> owner = platform::tcp_client_owner(client, server);
        return owner && *owner == getuid();
    }

    void answer_request(SoupServerMessage* message, const std::string& path) {
        SoupMessageBody* body = soup_server_message_get_request_body(message);
        GBytes* bytes = soup_message_body_flatten(body);
        gsize size = 0;
        const char* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
        auto handled = handler_.handle(soup_server_message_get_method(message), path,
                                       std::string_view(data, size));
        g_bytes_unref(bytes);
        if (auto* answer = std::get_if<Answer>(&handled))
            return send(message, *answer);

        auto& work = std::get<webdriver::MainThreadWork>(handled);
        auto* job = new MainThreadJob{
            this, message, work.kind, std::move(work.page), work.page_load_ms, {}};
        g_object_ref(message);
        soup_server_message_pause(message);
        g_main_context_invoke(nullptr, run_on_main, job);
    }

    std::uint16_t port_;
    App* app_ = nullptr;
    GMainContext* context_ = nullptr;
    GMainLoop* loop_ = nullptr;
    std::thread thread_;
    webdriver::RequestHandler handler_{identity::kVersion, random_token};  // server thread only

  public:
    App* app() const { return app_; }
    GMainContext* server_context() const { return context_; }
};

WebWindow* main_web_window(App& app) {
    for (Window* w : app.windows())
        if (auto* web = dynamic_cast<WebWindow*>(w))
            return web;
    return nullptr;
}

gboolean AutomationEndpoint::run_on_main(gpointer data) {
    auto* job = static_cast<MainThreadJob*>(data);
    WebWindow* window = main_web_window(*job->endpoint->app());
    if (!window) {
        job->answer = failure("no such window", "the application has no window");
        finish(job);
        return G_SOURCE_REMOVE;
    }
    if (job->kind == RouteKind::WindowRect) {
        int x = 0, y = 0, width = 0, height = 0;
        gtk_window_get_position(window->gtk_window(), &x, &y);
        gtk_window_get_size(window->gtk_window(), &width, &height);
        job->answer = success({{"x", x}, {"y", y}, {"width", width}, {"height", height}});
        finish(job);
    } else if (job->kind == RouteKind::Refresh) {
        // The engine reloads, as the user's reload would: a script's location.reload() is
        // only scheduled, and answered before the page even starts to go.
        reload_page(window->web_view(), std::chrono::milliseconds(job->page_load_ms),
                    [job](std::optional<ReloadError> error) {
                        job->answer =
                            error ? failure(error->name, error->message) : success(nullptr);
                        finish(job);
                    });
    } else if (job->kind == RouteKind::Screenshot) {
        webkit_web_view_get_snapshot(window->web_view(), WEBKIT_SNAPSHOT_REGION_VISIBLE,
                                     WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr, on_snapshot, job);
    } else {
        if (job->page_deadline == 0)
            job->page_deadline = g_get_monotonic_time() +
                                 gint64(std::min<std::uint64_t>(job->page_load_ms, kMaxWaitMs)) *
                                     G_TIME_SPAN_MILLISECOND;
        GVariantBuilder arguments;
        g_variant_builder_init(&arguments, G_VARIANT_TYPE("a{sv}"));
        for (const auto& [key, value] : job->page.arguments.items())
            g_variant_builder_add(&arguments, "{sv}", key.c_str(),
                                  g_variant_new_string(value.get<std::string>().c_str()));
        webkit_web_view_call_async_javascript_function(
            window->web_view(), job->page.body.c_str(), -1, g_variant_builder_end(&arguments),
            nullptr, "ostrel-automation:", nullptr, on_script_done, job);
    }
    return G_SOURCE_REMOVE;
}

void AutomationEndpoint::on_script_done(GObject* view, GAsyncResult* result, gpointer data) {
    auto* job = static_cast<MainThreadJob*>(data);
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view),
                                                                            result, &error);
    if (!value) {
        job->answer = failure("javascript error", error ? error->message : "the script failed");
        g_clear_error(&error);
    } else {
        gchar* text = jsc_value_to_string(value);
        const std::string_view reply = text ? text : "";
        // Just after start the view still shows its first, empty page: a client's first
        // script waits for the program's page, as a loading page is waited for.
        const bool again =
            webdriver::page_lacks_bridge(reply) && g_get_monotonic_time() < job->page_deadline;
        job->answer = webdriver::answer_from_page(reply);
        g_free(text);
        g_object_unref(value);
        if (again) {
            g_timeout_add(kPageRetryMs, run_on_main, job);
            return;
        }
    }
    finish(job);
}

void AutomationEndpoint::on_snapshot(GObject* view, GAsyncResult* result, gpointer data) {
    auto* job = static_cast<MainThreadJob*>(data);
    GError* error = nullptr;
    cairo_surface_t* surface =
        webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), result, &error);
    if (!surface) {
        job->answer = failure("unknown error", error ? error->message : "no snapshot");
        g_clear_error(&error);
        return finish(job);
    }
    std::string png;
    cairo_surface_write_to_png_stream(
        surface,
        [](void* closure, const unsigned char* bytes, unsigned int length) {
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(bytes),
                                                       length);
            return CAIRO_STATUS_SUCCESS;
        },
        &png);
    cairo_surface_destroy(surface);
    gchar* base64 = g_base64_encode(reinterpret_cast<const guchar*>(png.data()), png.size());
    job->answer = success(base64);
    g_free(base64);
    finish(job);
}

void AutomationEndpoint::finish(MainThreadJob* job) {
    g_main_context_invoke(
        job->endpoint->server_context(),
        [](gpointer data) {
            auto* done = static_cast<MainThreadJob*>(data);
            send(done->message, done->answer);
            soup_server_message_unpause(done->message);
            g_object_unref(done->message);
            delete done;
            return G_SOURCE_REMOVE;
        },
        job);
}

}  // namespace

std::unique_ptr<Plugin> make_automation_endpoint(std::uint16_t port) {
    return std::make_unique<AutomationEndpoint>(port);
}

}  // namespace ostrel::framework
