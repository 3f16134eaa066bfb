/*
 * Registers the "window" plugin's queries about the GTK window a call targets, plus one maximize
 * toggle. Almost every command goes through read or flag, which find the window with target_window
 * and wrap the result as JSON; monitor_from_point does this itself because it also reads x and y.
 * Positions and sizes go out in physical pixels, multiplied by the window's or the monitor's scale
 * factor. Monitor records share one shape built by monitor_record. Commands that need the GDK
 * surface fail until the window is realized.
 */
#include <gtk/gtk.h>

#include "framework/app.h"
#include "framework/plugins/builtin_plugins.h"
#include "framework/plugins/command_plugin.h"
#include "framework/plugins/window_target.h"
#include "framework/web_window.h"

namespace ostrel::framework {

namespace {

using Json = nlohmann::ordered_json;

// Positions and sizes go to the page in physical pixels, as GTK's logical ones times the
// scale factor.
Json position(int x, int y, int scale) {
    // At scale 2, a logical x of 100 is sent as 200.
    return Json{{"x", x * scale}, {"y", y * scale}};
}

Json size(int width, int height, int scale) {
    return Json{{"width", width * scale}, {"height", height * scale}};
}

Json monitor_record(GdkMonitor* monitor) {
    // A null monitor, such as a display with no primary monitor set, is sent as JSON null.
    if (!monitor)
        return Json();
    // Each monitor's own factor is used, so a record's numbers are in that monitor's pixels, not
    // the window's.
    const int scale = gdk_monitor_get_scale_factor(monitor);
    GdkRectangle geometry, work_area;
    gdk_monitor_get_geometry(monitor, &geometry);
    gdk_monitor_get_workarea(monitor, &work_area);
    const char* model = gdk_monitor_get_model(monitor);
    Json record;
    // The model string can be null, which gives a null name.
    record["name"] = model ? Json(model) : Json();
    record["size"] = size(geometry.width, geometry.height, scale);
    record["position"] = position(geometry.x, geometry.y, scale);
    record["workArea"] = Json{{"position", position(work_area.x, work_area.y, scale)},
                              {"size", size(work_area.width, work_area.height, scale)}};
    record["scaleFactor"] = scale;
    return record;
}

GtkWidget* widget(WebWindow& window) {
    return GTK_WIDGET(window.gtk_window());
}

// The window's GDK surface; absent until it is realized.
GdkWindow* surface(WebWindow& window) {
    // gtk_widget_get_window is null before the widget is realized.
    GdkWindow* gdk = gtk_widget_get_window(widget(window));
    if (!gdk)
        throw CommandFailure("the window \"" + window.label() + "\" is not on screen yet");
    return gdk;
}

bool has_state(WebWindow& window, GdkWindowState state) {
    GdkWindow* gdk = gtk_widget_get_window(widget(window));
    // An unrealized window reports false instead of failing.
    return gdk && (gdk_window_get_state(gdk) & state) != 0;
}

int scale_of(WebWindow& window) {
    return gtk_widget_get_scale_factor(widget(window));
}

class WindowPlugin final : public CommandPlugin {
  public:
    WindowPlugin() : CommandPlugin("window") {
        command("get_all_windows", [](App& app, const Call&, const PluginArgs&) {
            Json labels = Json::array();
            for (Window* w : app.windows())
                labels.push_back(w->label());
            return labels;
        });
        read("scale_factor", [](WebWindow& w) { return Json(scale_of(w)); });
        read("inner_position", [](WebWindow& w) {
            int x = 0, y = 0;
            // The origin of the window surface in root coordinates, without the frame.
            gdk_window_get_origin(surface(w), &x, &y);
            return position(x, y, scale_of(w));
        });
        read("outer_position", [](WebWindow& w) {
            GdkRectangle frame;
            // The frame extents include decorations, unlike the origin used for the inner
            // position.
            gdk_window_get_frame_extents(surface(w), &frame);
            return position(frame.x, frame.y, scale_of(w));
        });
        read("inner_size", [](WebWindow& w) {
            GdkWindow* gdk = surface(w);
            return size(gdk_window_get_width(gdk), gdk_window_get_height(gdk), scale_of(w));
        });
        read("outer_size", [](WebWindow& w) {
            GdkRectangle frame;
            gdk_window_get_frame_extents(surface(w), &frame);
            return size(frame.width, frame.height, scale_of(w));
        });
        flag("is_fullscreen",
             [](WebWindow& w) { return has_state(w, GDK_WINDOW_STATE_FULLSCREEN); });
        flag("is_minimized", [](WebWindow& w) { return has_state(w, GDK_WINDOW_STATE_ICONIFIED); });
        flag("is_maximized", [](WebWindow& w) { return has_state(w, GDK_WINDOW_STATE_MAXIMIZED); });
        flag("is_focused",
             [](WebWindow& w) { return gtk_window_is_active(w.gtk_window()) != FALSE; });
        flag("is_decorated",
             [](WebWindow& w) { return gtk_window_get_decorated(w.gtk_window()) != FALSE; });
        flag("is_resizable",
             [](WebWindow& w) { return gtk_window_get_resizable(w.gtk_window()) != FALSE; });
        // GTK has no maximize switch of its own: a window that can be resized can be maximized.
        flag("is_maximizable",
             [](WebWindow& w) { return gtk_window_get_resizable(w.gtk_window()) != FALSE; });
        // There is no setting that turns minimizing off, so this is always true.
        flag("is_minimizable", [](WebWindow&) { return true; });
        flag("is_closable",
             [](WebWindow& w) { return gtk_window_get_deletable(w.gtk_window()) != FALSE; });
        flag("is_visible", [](WebWindow& w) { return gtk_widget_get_visible(widget(w)) != FALSE; });
        flag("is_enabled",
             [](WebWindow& w) { return gtk_widget_get_sensitive(widget(w)) != FALSE; });
        read("title", [](WebWindow& w) {
            const char* title = gtk_window_get_title(w.gtk_window());
            return Json(title ? title : "");
        });
        read("current_monitor", [](WebWindow& w) {
            // The monitor holding the largest part of the window's surface.
            return monitor_record(
                gdk_display_get_monitor_at_window(gtk_widget_get_display(widget(w)), surface(w)));
        });
        read("primary_monitor", [](WebWindow& w) {
            return monitor_record(
                gdk_display_get_primary_monitor(gtk_widget_get_display(widget(w))));
        });
        command("monitor_from_point", [](App& app, const Call& call, const PluginArgs& args) {
            WebWindow& w = target_window(app, call, args);
            // The point is in physical pixels. Each monitor's geometry is scaled by its own factor
            // and compared with the left and top edges inclusive, the right and bottom exclusive.
            // For a monitor at 0,0 of 1920x1080 at scale 1, the point (1920, 0) is outside it. A
            // point on no monitor gives null.
            const double x = args.number("x"), y = args.number("y");
            GdkDisplay* display = gtk_widget_get_display(widget(w));
            for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
                GdkMonitor* monitor = gdk_display_get_monitor(display, i);
                const int scale = gdk_monitor_get_scale_factor(monitor);
                GdkRectangle g;
                gdk_monitor_get_geometry(monitor, &g);
                if (x >= g.x * scale && x < (g.x + g.width) * scale && y >= g.y * scale &&
                    y < (g.y + g.height) * scale)
                    return monitor_record(monitor);
            }
            return Json();
        });
        read("available_monitors", [](WebWindow& w) {
            GdkDisplay* display = gtk_widget_get_display(widget(w));
            Json monitors = Json::array();
            for (int i = 0; i < gdk_display_get_n_monitors(display); ++i)
                monitors.push_back(monitor_record(gdk_display_get_monitor(display, i)));
            return monitors;
        });
        read("cursor_position", [](WebWindow& w) {
            GdkDisplay* display = gtk_widget_get_display(widget(w));
            GdkSeat* seat = gdk_display_get_default_seat(display);
            // Both the seat and its pointer can be absent, and either case fails the command.
            GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
            if (!pointer)
                throw CommandFailure("there is no pointer on this display");
            int x = 0, y = 0;
            // A null screen argument asks only for root coordinates.
            gdk_device_get_position(pointer, nullptr, &x, &y);
            return position(x, y, scale_of(w));
        });
        read("theme", [](WebWindow& w) { return Json(theme_of(w)); });
        flag("is_always_on_top", [](WebWindow& w) { return has_state(w, GDK_WINDOW_STATE_ABOVE); });
        not_on_linux("activity_name", "Android");
        not_on_linux("scene_identifier", "iOS");
        // What a double click on a custom title bar does: only a resizable window changes.
        read("internal_toggle_maximize", [](WebWindow& w) {
            // A window that cannot be resized is left as it is, and the command returns null
            // either way.
            if (gtk_window_get_resizable(w.gtk_window())) {
                if (gtk_window_is_maximized(w.gtk_window()))
                    gtk_window_unmaximize(w.gtk_window());
                else
                    gtk_window_maximize(w.gtk_window());
            }
            return Json();
        });
    }

  private:
    // read and flag take plain function pointers, so only captureless lambdas fit; both pass the
    // target window and wrap the result.
    void read(const std::string& name, Json (*body)(WebWindow&)) {
        command(name, [body](App& app, const Call& call, const PluginArgs& args) {
            return body(target_window(app, call, args));
        });
    }
    void flag(const std::string& name, bool (*body)(WebWindow&)) {
        command(name, [body](App& app, const Call& call, const PluginArgs& args) {
            return Json(body(target_window(app, call, args)));
        });
    }

    // "dark" when the desktop asks for dark themes or the GTK theme is a dark one.
    static const char* theme_of(WebWindow& w) {
        GtkSettings* settings = gtk_widget_get_settings(widget(w));
        gboolean prefer_dark = FALSE;
        gchar* theme = nullptr;
        // Both settings are read in one call. The theme name comes back as an owned copy, so it is
        // copied into a std::string and freed with g_free.
        g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name",
                     &theme, nullptr);
        const std::string name = theme ? theme : "";
        g_free(theme);
        // The name must end in "dark" in any case: "Adwaita-dark" counts, "Darkly" does not.
        const bool dark_name =
            name.size() >= 4 && g_ascii_strcasecmp(name.c_str() + name.size() - 4, "dark") == 0;
        return prefer_dark || dark_name ? "dark" : "light";
    }
};

}  // namespace

std::unique_ptr<Plugin> make_window_plugin() {
    return std::make_unique<WindowPlugin>();
}

}  // namespace ostrel::framework
