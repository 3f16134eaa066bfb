/*
 * Builds a GTK window around one WebKit view loaded from kOrigin, forwards the window's close,
 * destroy and focus signals to the app as window events, and keeps navigation on its own origin.
 * The signal handlers get this as user data. on_destroy clears the widget pointers, so after GTK
 * destroys the window every query answers absent and every action false. The destructor
 * disconnects the handlers before destroying a window that is still there.
 */
#include "framework/web_window.h"

#include "framework/app.h"
#include "framework/ipc_bridge.h"
#include "framework/origin.h"

namespace ostrel::framework {

namespace {

// Keeps the view on our own pages: any other address is not loaded in the window.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
    // Any other kind of decision gets WebKit's default handling by returning FALSE.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        return FALSE;
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(navigation);
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // New-window requests are always refused, and navigation is refused when the URI is missing or
    // off our origin; returning TRUE tells WebKit the decision was made here.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION || !uri || !is_own_origin(uri)) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

WebWindow::WebWindow(App& app, const WindowConfig& config, WebKitWebContext* web_context,
                     CommandBridge& bridge)
    : app_(app), label_(config.label) {
    window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(window_, config.title.c_str());
    gtk_window_set_default_size(window_, config.width, config.height);

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context,
                                         "user-content-manager", content, nullptr));
    // Drops the local reference once the view has been given the content manager.
    g_object_unref(content);
    // The view fills the window, so its size request is the window's minimum inner size.
    gtk_widget_set_size_request(GTK_WIDGET(view_), config.min_width, config.min_height);
    bridge.install(view_, label_);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    // Connected with this as data, so the destructor can disconnect them by data before the object
    // goes away.
    g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));

    g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
    g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
    g_signal_connect(window_, "focus-in-event", G_CALLBACK(on_focus), this);
    g_signal_connect(window_, "focus-out-event", G_CALLBACK(on_focus), this);

    const std::string url = std::string(kOrigin) + "/" + config.url;
    // Developer aid: the page's console on our standard output.
    if (g_getenv("OSTREL_PAGE_CONSOLE"))
        webkit_settings_set_enable_write_console_messages_to_stdout(
            webkit_web_view_get_settings(view_), TRUE);
    webkit_web_view_load_uri(view_, url.c_str());
    gtk_widget_show_all(GTK_WIDGET(window_));
}

WebWindow::~WebWindow() {
    if (window_) {
        // Disconnecting first stops the destroy handler from reaching this object while it is
        // being destroyed.
        g_signal_handlers_disconnect_by_data(view_, this);
        g_signal_handlers_disconnect_by_data(window_, this);
        gtk_widget_destroy(GTK_WIDGET(window_));
    }
}

void WebWindow::emit(WindowEventKind kind, bool* prevented) {
    WindowEvent event(kind);
    app_.emit_window_event(*this, event);
    if (prevented)
        *prevented = event.close_prevented();
}

void WebWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent load, gpointer self) {
    auto* window = static_cast<WebWindow*>(self);
    if (load != WEBKIT_LOAD_COMMITTED)
        return;
    // Only committed loads count: the first marks the page shown, and each later one tells the app
    // the page was replaced.
    if (window->page_shown_)
        window->app_.page_replaced(window->label_);
    window->page_shown_ = true;
}

gboolean WebWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
    bool prevented = false;
    static_cast<WebWindow*>(self)->emit(WindowEventKind::CloseRequested, &prevented);
    // TRUE stops GTK from closing the window when a handler prevented the close.
    return prevented ? TRUE : FALSE;
}

void WebWindow::on_destroy(GtkWidget*, gpointer self) {
    auto* window = static_cast<WebWindow*>(self);
    // Pointers are cleared before Destroyed is emitted, so handlers already see alive() as false.
    window->window_ = nullptr;
    window->view_ = nullptr;
    window->column_ = window->menu_bar_ = nullptr;
    window->emit(WindowEventKind::Destroyed);
}

gboolean WebWindow::on_focus(GtkWidget*, GdkEventFocus* event, gpointer self) {
    static_cast<WebWindow*>(self)->emit(event->in ? WindowEventKind::Focused
                                                  : WindowEventKind::Unfocused);
    // FALSE lets other focus handlers run.
    return FALSE;
}

std::optional<bool> WebWindow::is_visible() const {
    if (!window_)
        return std::nullopt;
    return gtk_widget_get_visible(GTK_WIDGET(window_)) != FALSE;
}

std::optional<bool> WebWindow::is_minimized() const {
    if (!window_)
        return std::nullopt;
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
    // Before the window is realized there is no GdkWindow, and the window answers not minimized.
    return gdk && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_ICONIFIED) != 0;
}

bool WebWindow::show() {
    if (!window_)
        return false;
    gtk_widget_show(GTK_WIDGET(window_));
    return true;
}

bool WebWindow::hide() {
    if (!window_)
        return false;
    gtk_widget_hide(GTK_WIDGET(window_));
    return true;
}

bool WebWindow::minimize() {
    if (!window_)
        return false;
    gtk_window_iconify(window_);
    return true;
}

bool WebWindow::unminimize() {
    if (!window_)
        return false;
    gtk_window_deiconify(window_);
    return true;
}

bool WebWindow::set_focus() {
    if (!window_)
        return false;
    gtk_window_present(window_);
    return true;
}

void WebWindow::set_menu_bar(GtkWidget* bar) {
    if (!window_) {
        // With the window gone the bar is destroyed here, since it is never packed.
        gtk_widget_destroy(bar);
        return;
    }
    if (!column_) {
        // The view moves into a column below the bar, kept alive while it moves.
        g_object_ref(view_);
        gtk_container_remove(GTK_CONTAINER(window_), GTK_WIDGET(view_));
        column_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        // The view is packed at the end and filling, and the bar at the start, so the bar stays
        // above the view.
        gtk_box_pack_end(GTK_BOX(column_), GTK_WIDGET(view_), TRUE, TRUE, 0);
        g_object_unref(view_);
        gtk_container_add(GTK_CONTAINER(window_), column_);
        gtk_widget_show(column_);
    }
    // The previous bar is destroyed before the new one takes its place at the top of the column.
    if (menu_bar_)
        gtk_widget_destroy(menu_bar_);
    menu_bar_ = bar;
    gtk_box_pack_start(GTK_BOX(column_), bar, FALSE, FALSE, 0);
    gtk_widget_show_all(bar);
}

bool WebWindow::set_title(const std::string& title) {
    if (!window_)
        return false;
    gtk_window_set_title(window_, title.c_str());
    return true;
}

}  // namespace ostrel::framework
