#include "framework/drawn_frame.h"

#include <array>
#include <charconv>
#include <optional>

namespace ostrel::framework {

namespace {

using Colour = std::array<guchar, 3>;

// "r,g,b" with each part 0-255; nothing else.
std::optional<Colour> read_mark(std::string_view text) {
    Colour colour{};
    const char* at = text.data();
    const char* end = text.data() + text.size();
    for (std::size_t i = 0; i < colour.size(); ++i) {
        if (i > 0 && (at == end || *at++ != ','))
            return std::nullopt;
        unsigned value = 0;
        auto [next, error] = std::from_chars(at, end, value);
        if (error != std::errc() || value > 255)
            return std::nullopt;
        colour[i] = static_cast<guchar>(value);
        at = next;
    }
    if (at != end)
        return std::nullopt;
    return colour;
}

// One page's wait; it owns a reference to each object it holds and ends with its answer.
struct FrameWait {
    GtkWidget* view;
    GdkFrameClock* clock;
    JSCContext* context;
    WebKitScriptMessageReply* reply;
    Colour mark;
    gulong draw_handler = 0;
    gulong paint_handler = 0;
    guint timeout = 0;
    bool drawn = false;  // the view was drawn in the frame being painted
};

void answer(JSCContext* context, WebKitScriptMessageReply* reply) {
    JSCValue* none = jsc_value_new_null(context);
    webkit_script_message_reply_return_value(reply, none);
    g_object_unref(none);
}

void finish(FrameWait* wait) {
    g_signal_handler_disconnect(wait->view, wait->draw_handler);
    g_signal_handler_disconnect(wait->clock, wait->paint_handler);
    if (wait->timeout)
        g_source_remove(wait->timeout);
    answer(wait->context, wait->reply);
    webkit_script_message_reply_unref(wait->reply);
    g_object_unref(wait->context);
    g_object_unref(wait->clock);
    g_object_unref(wait->view);
    delete wait;
}

// The view's top-left pixel as the display holds it (read back from the window system).
std::optional<Colour> shown_pixel(GtkWidget* view) {
    GdkWindow* window = gtk_widget_get_window(view);
    if (!window)
        return std::nullopt;
    // A view without a window of its own draws into its parent's, at its allocation.
    GtkAllocation box{};
    if (!gtk_widget_get_has_window(view))
        gtk_widget_get_allocation(view, &box);
    GdkPixbuf* pixel = gdk_pixbuf_get_from_window(window, box.x, box.y, 1, 1);
    if (!pixel)
        return std::nullopt;
    const guchar* bytes = gdk_pixbuf_read_pixels(pixel);
    Colour colour{bytes[0], bytes[1], bytes[2]};
    g_object_unref(pixel);
    return colour;
}

gboolean on_draw(GtkWidget*, cairo_t*, gpointer data) {
    static_cast<FrameWait*>(data)->drawn = true;
    return FALSE;
}

// The frame's paint phase has ended: what it drew has gone to the display.
void on_after_paint(GdkFrameClock*, gpointer data) {
    auto* wait = static_cast<FrameWait*>(data);
    if (!wait->drawn)
        return;
    wait->drawn = false;
    gdk_display_flush(gtk_widget_get_display(wait->view));
    if (shown_pixel(wait->view) == wait->mark)
        finish(wait);
}

gboolean on_limit(gpointer data) {
    auto* wait = static_cast<FrameWait*>(data);
    wait->timeout = 0;
    finish(wait);
    return G_SOURCE_REMOVE;
}

}  // namespace

void reply_after_drawn_frame(WebKitWebView* view, JSCContext* context,
                             WebKitScriptMessageReply* reply, std::string_view mark,
                             guint limit_ms) {
    GtkWidget* widget = GTK_WIDGET(view);
    GdkFrameClock* clock = gtk_widget_get_frame_clock(widget);
    const auto colour = read_mark(mark);
    if (!clock || !colour || !gtk_widget_is_drawable(widget))
        return answer(context, reply);
    if (shown_pixel(widget) == colour)
        return answer(context, reply);

    auto* wait = new FrameWait{GTK_WIDGET(g_object_ref(view)), GDK_FRAME_CLOCK(g_object_ref(clock)),
                               JSC_CONTEXT(g_object_ref(context)),
                               webkit_script_message_reply_ref(reply), *colour};
    wait->draw_handler = g_signal_connect_after(widget, "draw", G_CALLBACK(on_draw), wait);
    wait->paint_handler = g_signal_connect(clock, "after-paint", G_CALLBACK(on_after_paint), wait);
    wait->timeout = g_timeout_add(limit_ms, on_limit, wait);
}

}  // namespace ostrel::framework
