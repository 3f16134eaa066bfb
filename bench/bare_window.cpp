// Baseline of the start-up benchmark: a bare 1280x720 web view on a tiny page. The page makes
// one round trip through a script message, then puts a two-row list into the document and
// marks the end of the next frame, the way the program's page marks its repository list.
// It prints both times (milliseconds since the epoch) as one JSON line and keeps running.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <cstdio>

static const char kPage[] =
    "<!doctype html><html><body><ul id=list></ul><script>"
    "const handlers = window.webkit.messageHandlers;"
    "handlers.call.postMessage('first').then(() => {"
    "  const replied = performance.timeOrigin + performance.now();"
    "  const list = document.getElementById('list');"
    "  for (const name of ['alpha', 'beta']) {"
    "    const row = document.createElement('li'); row.textContent = name; list.append(row);"
    "  }"
    "  requestAnimationFrame(() => setTimeout(() => handlers.report.postMessage(JSON.stringify({"
    "    navigated: performance.timeOrigin, firstReply: replied,"
    "    listPainted: performance.timeOrigin + performance.now() }))));"
    "});"
    "</script></body></html>";

static gboolean on_call(WebKitUserContentManager*, JSCValue* message,
                        WebKitScriptMessageReply* reply, gpointer) {
    JSCValue* answer = jsc_value_new_string(jsc_value_get_context(message), "{\"ok\":true}");
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
    return TRUE;
}

static void on_report(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
    char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
    std::printf("%s\n", text);
    std::fflush(stdout);
    g_free(text);
}

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 720);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "call",
                                                                           nullptr);
    webkit_user_content_manager_register_script_message_handler(content, "report");
    g_signal_connect(content, "script-message-with-reply-received::call", G_CALLBACK(on_call),
                     nullptr);
    g_signal_connect(content, "script-message-received::report", G_CALLBACK(on_report), nullptr);

    GtkWidget* view = webkit_web_view_new_with_user_content_manager(content);
    gtk_container_add(GTK_CONTAINER(window), view);
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kPage, "about:blank");
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
