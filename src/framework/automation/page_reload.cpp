/*
 * Reloads a WebKit view and reports the outcome once, through a heap Reload record. The record
 * ties together two signal handlers, a weak reference on the view and a timeout. Whichever comes
 * first wins: the new load finishing, it failing, the view being destroyed, or the timer firing.
 * That path calls end, which detaches the rest, frees the record and only then calls done. Load
 * events seen before WEBKIT_LOAD_STARTED are ignored as leftovers of the earlier load.
 */
#include "framework/automation/page_reload.h"

#include <algorithm>

namespace ostrel::framework {

namespace {

// One reload being watched, until it ends one way or the other.
struct Reload {
    WebKitWebView* view;  // cleared when the view goes
    std::function<void(std::optional<ReloadError>)> done;
    bool started = false;  // events before our load starts belong to the one it replaced
    // Handler ids and the timer id. A zero timer means it has already fired.
    gulong changed = 0;
    gulong failed = 0;
    guint timer = 0;
};

void on_view_gone(gpointer data, GObject*);

// Everything that could call back with this record is detached before it is freed. done is moved
// out first, so it runs after the record is gone and no later signal can reach it.
void end(Reload* reload, std::optional<ReloadError> error) {
    if (reload->view) {
        g_signal_handler_disconnect(reload->view, reload->changed);
        g_signal_handler_disconnect(reload->view, reload->failed);
        g_object_weak_unref(G_OBJECT(reload->view), on_view_gone, reload);
    }
    if (reload->timer)
        g_source_remove(reload->timer);
    auto done = std::move(reload->done);
    delete reload;
    done(std::move(error));
}

// During destruction the view's handlers are already gone, so clearing view makes end skip the
// disconnect and weak-unref.
void on_view_gone(gpointer data, GObject*) {
    auto* reload = static_cast<Reload*>(data);
    reload->view = nullptr;  // its handlers went with it
    end(reload, ReloadError{"no such window", "the window was closed"});
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* reload = static_cast<Reload*>(data);
    if (event == WEBKIT_LOAD_STARTED)
        reload->started = true;
    else if (event == WEBKIT_LOAD_FINISHED && reload->started)
        end(reload, std::nullopt);
}

// Returning FALSE lets other load-failed handlers on the view still run.
gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer data) {
    auto* reload = static_cast<Reload*>(data);
    if (reload->started)
        end(reload,
            ReloadError{"unknown error", std::string("the page did not load: ") + error->message});
    return FALSE;
}

// The source ends itself by returning G_SOURCE_REMOVE, so the id is cleared to keep end from
// removing it a second time.
gboolean on_late(gpointer data) {
    auto* reload = static_cast<Reload*>(data);
    reload->timer = 0;
    end(reload, ReloadError{"timeout", "the page did not load in time"});
    return G_SOURCE_REMOVE;
}

}  // namespace

void reload_page(WebKitWebView* view, std::chrono::milliseconds limit,
                 std::function<void(std::optional<ReloadError>)> done) {
    auto* reload = new Reload{view, std::move(done)};
    reload->changed = g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), reload);
    reload->failed = g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), reload);
    g_object_weak_ref(G_OBJECT(view), on_view_gone, reload);
    // g_timeout_add takes a guint. A negative limit becomes 0, so -5 ms fires on the next loop
    // pass, and anything above G_MAXUINT is capped.
    const auto ms = std::clamp<std::chrono::milliseconds::rep>(limit.count(), 0, G_MAXUINT);
    reload->timer = g_timeout_add(static_cast<guint>(ms), on_late, reload);
    // The reload is issued last, after every watcher is attached, so its WEBKIT_LOAD_STARTED
    // cannot be missed.
    webkit_web_view_reload(view);
}

}  // namespace ostrel::framework
