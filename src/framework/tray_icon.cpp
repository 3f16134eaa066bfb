/*
 * Publishes a tray icon as a StatusNotifierItem object on the session bus and serves its menu
 * through a TrayMenu at a companion path. StatusNotifierItem answers the host's property reads
 * from its settings, signals each change so the host reads it again, and turns Activate,
 * SecondaryActivate and ContextMenu calls into icon events. Whenever the watcher's name appears,
 * it registers with the watcher and asks whether a host is registered. Later Host registered or
 * unregistered signals repeat that question, and the answers decide host_present. create checks
 * the menu and reaches the bus before building an item, and the destructor undoes every
 * registration.
 */
#include "framework/tray_icon.h"

#include <gio/gio.h>
#include <unistd.h>

#include "framework/dbusmenu_bounds.h"
#include "framework/tray_menu.h"
#include "platform/session_bus.h"

namespace ostrel::framework {

namespace {

// The first live item takes this path and kMenuPath; later items get paths built from
// kLaterItemPrefix and their counter.
constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kMenuPath = "/MenuBar";
// Items beside the one at the standard path: "<prefix><n>" and "<prefix><n>/menu".
constexpr const char* kLaterItemPrefix = "/StatusNotifierItem/";
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr const char* kWatcherInterface = "org.kde.StatusNotifierWatcher";

constexpr const char* kItemXml = R"xml(
<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)xml";

// The item's interface description, parsed once.
GDBusInterfaceInfo* item_interface() {
    // Parsed on first use and kept for the life of the process; every item registers with this
    // same interface info.
    static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kItemXml, nullptr);
    return node->interfaces[0];
}

// The icon as the protocol carries it: ARGB, 8 bits a channel, in network byte order.
GVariant* pixmaps(const std::optional<RgbaImage>& image) {
    // Gives an empty array when there is no image, which is how the overlay, attention and tooltip
    // pixmaps are sent.
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a(iiay)"));
    if (image) {
        std::vector<std::uint8_t> argb(image->rgba.size());
        // Moves alpha to the front of each whole pixel, for example R=10 G=20 B=30 A=255 becomes
        // 255 10 20 30; the condition stops before a partial pixel.
        for (std::size_t i = 0; i + 3 < argb.size(); i += 4) {
            argb[i] = image->rgba[i + 3];
            argb[i + 1] = image->rgba[i];
            argb[i + 2] = image->rgba[i + 1];
            argb[i + 3] = image->rgba[i + 2];
        }
        g_variant_builder_add(
            &builder, "(ii@ay)", image->width, image->height,
            g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1));
    }
    return g_variant_builder_end(&builder);
}

// Process-wide and starting at 1, so each item gets a distinct number that is never reused, even
// after an earlier item is destroyed.
unsigned next_counter() {
    static unsigned counter = 0;
    return ++counter;
}

// Whether an item of this process holds the standard object path now.
bool standard_path_taken = false;

class StatusNotifierItem final : public TrayIcon {
  public:
    // Members are built in declaration order, so menu_ can use settings_.menu. For example, if
    // counter 3 is created while another item holds the standard path, id_ is "<pid>-3", the path
    // is "/StatusNotifierItem/3" and the menu is "/StatusNotifierItem/3/menu".
    StatusNotifierItem(GDBusConnection* bus, TrayIconSettings settings, unsigned counter)
        : bus_(bus),
          settings_(std::move(settings)),
          id_(std::to_string(getpid()) + "-" + std::to_string(counter)),
          bus_name_("org.kde.StatusNotifierItem-" + id_),
          item_path_(!standard_path_taken ? kItemPath : kLaterItemPrefix + std::to_string(counter)),
          menu_path_(item_path_ == kItemPath ? kMenuPath : item_path_ + "/menu"),
          menu_(menu_path_, settings_.menu, settings_.on_menu_event) {
        // Claims the standard path so the next item built while this one lives picks a numbered
        // path; the destructor gives it back.
        if (item_path_ == kItemPath)
            standard_path_taken = true;
        // A malformed image is dropped, so IconPixmap then sends an empty array.
        if (settings_.image && !settings_.image->well_formed()) {
            settings_.image.reset();
        }
        bound_dbusmenu_calls(bus_);
        // No set_property handler is given, because every property in kItemXml is read-only.
        static const GDBusInterfaceVTable vtable = {&on_method_call, &on_get_property, nullptr, {}};
        object_id_ = g_dbus_connection_register_object(bus_, item_path_.c_str(), item_interface(),
                                                       &vtable, this, nullptr, nullptr);
        name_id_ =
            g_bus_own_name_on_connection(bus_, bus_name_.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE,
                                         nullptr, nullptr, nullptr, nullptr);
        host_signal_id_ = g_dbus_connection_signal_subscribe(
            bus_, kWatcherName, kWatcherInterface, nullptr, kWatcherPath, nullptr,
            G_DBUS_SIGNAL_FLAGS_NONE, &on_watcher_signal, this, nullptr);
        // The appeared callback also runs when the watcher is already on the bus, which starts the
        // first registration.
        watch_id_ = g_bus_watch_name_on_connection(
            bus_, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE, &on_watcher_appeared,
            &on_watcher_vanished, this, nullptr);
        closed_id_ = g_signal_connect(bus_, "closed", G_CALLBACK(&on_bus_closed), this);
    }

    // Closes the bus handler first and cancels both pending calls, so their callbacks no longer
    // reach this object. on_host_answer returns on cancellation, and on_registered gets no reply.
    // The flush sends the unregistration before the connection reference is dropped.
    ~StatusNotifierItem() override {
        g_signal_handler_disconnect(bus_, closed_id_);
        g_cancellable_cancel(cancellable_);
        g_object_unref(cancellable_);
        g_cancellable_cancel(registration_);
        g_object_unref(registration_);
        g_bus_unwatch_name(watch_id_);
        g_dbus_connection_signal_unsubscribe(bus_, host_signal_id_);
        g_bus_unown_name(name_id_);
        g_dbus_connection_unregister_object(bus_, object_id_);
        g_dbus_connection_flush_sync(bus_, nullptr, nullptr);
        g_object_unref(bus_);
        if (item_path_ == kItemPath)
            standard_path_taken = false;
    }

    const std::string& id() const override { return id_; }
    const std::string& bus_name() const override { return bus_name_; }
    // All three must hold: our registration was answered, the watcher reports a host, and the bus
    // was never closed.
    bool host_present() const override { return registered_ && host_registered_ && !bus_lost_; }

    void set_image(std::optional<RgbaImage> image) override {
        settings_.image = image && image->well_formed() ? std::move(image) : std::nullopt;
        signal("NewIcon", nullptr);
    }
    // NewTitle is also signalled because Title falls back to the tooltip when the title is empty.
    void set_tooltip(const std::string& tooltip) override {
        settings_.tooltip = tooltip;
        signal("NewToolTip", nullptr);
        signal("NewTitle", nullptr);
    }
    void set_title(const std::string& title) override {
        settings_.title = title;
        signal("NewTitle", nullptr);
    }
    // The host is told the new status directly in the signal's argument, as well as through the
    // Status property.
    void set_visible(bool visible) override {
        settings_.visible = visible;
        signal("NewStatus", g_variant_new("(s)", status()));
    }
    // A refused menu leaves both settings_ and the served menu untouched.
    std::optional<std::string> set_menu(const std::vector<TrayMenuItem>& items) override {
        if (auto refusal = tray_menu_refusal(items))
            return refusal;
        // The same menu again costs nothing: rebuilding it would churn every label's bytes.
        if (items == settings_.menu)
            return std::nullopt;
        settings_.menu = items;
        menu_.set_items(items);
        return std::nullopt;
    }

  private:
    // A hidden icon is reported as Passive rather than being taken off the bus.
    const char* status() const { return settings_.visible ? "Active" : "Passive"; }

    void signal(const char* name, GVariant* parameters) {
        g_dbus_connection_emit_signal(bus_, nullptr, item_path_.c_str(),
                                      "org.kde.StatusNotifierItem", name, parameters, nullptr);
    }

    static void on_method_call(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                               const gchar* method, GVariant*, GDBusMethodInvocation* invocation,
                               gpointer self) {
        auto* item = static_cast<StatusNotifierItem*>(self);
        // The host gets an empty reply at once for any method, including Scroll, before the call
        // is mapped to an event.
        g_dbus_method_invocation_return_value(invocation, nullptr);
        // The host reports a finished click: a primary activation is the left button's,
        // the secondary one the middle button's; the context menu is the host's own work.
        const std::string name = method;
        // Every event sent from here keeps the default kind Click and state Up; only the button
        // differs.
        TrayIconEvent event;
        if (name == "Activate") {
            event.button = MouseButton::Left;
        } else if (name == "SecondaryActivate") {
            event.button = MouseButton::Middle;
        } else if (name == "ContextMenu") {
            event.button = MouseButton::Right;
        } else {
            return;
        }
        if (item->settings_.on_icon_event) {
            item->settings_.on_icon_event(event);
        }
    }

    static GVariant* on_get_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                     const gchar* property, GError** error, gpointer self) {
        auto* item = static_cast<StatusNotifierItem*>(self);
        const std::string name = property;
        const TrayIconSettings& settings = item->settings_;
        // Each read is built fresh from the current settings, so a host that reads again after a
        // New* signal sees the latest values.
        if (name == "Category")
            return g_variant_new_string("ApplicationStatus");
        if (name == "Id")
            return g_variant_new_string(item->id_.c_str());
        if (name == "Title")
            return g_variant_new_string(
                (settings.title.empty() ? settings.tooltip : settings.title).c_str());
        if (name == "Status")
            return g_variant_new_string(item->status());
        if (name == "WindowId")
            return g_variant_new_int32(0);
        if (name == "IconPixmap")
            return pixmaps(settings.image);
        if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap") {
            return pixmaps(std::nullopt);
        }
        if (name == "ToolTip") {
            // Sends an empty icon name, no pixmaps, the tooltip as the tooltip title, and an empty
            // description.
            return g_variant_new("(s@a(iiay)ss)", "", pixmaps(std::nullopt),
                                 settings.tooltip.c_str(), "");
        }
        if (name == "ItemIsMenu")
            return g_variant_new_boolean(FALSE);
        if (name == "Menu")
            return g_variant_new_object_path(item->menu_path_.c_str());
        if (name == "IconName" || name == "OverlayIconName" || name == "AttentionIconName" ||
            name == "AttentionMovieName") {
            return g_variant_new_string("");
        }
        g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", property);
        return nullptr;
    }

    // Runs each time the watcher's name gains an owner, so an item registers again after a panel
    // restarts.
    static void on_watcher_appeared(GDBusConnection*, const gchar*, const gchar*, gpointer self) {
        auto* item = static_cast<StatusNotifierItem*>(self);
        // The watcher takes a bus name for the standard path, else the path itself.
        const std::string& address =
            item->item_path_ == kItemPath ? item->bus_name_ : item->item_path_;
        // One registration in flight at most: a watcher whose name comes and goes, and that
        // never answers, would otherwise pile up calls (each with its timer) on the main loop.
        g_cancellable_cancel(item->registration_);
        g_object_unref(item->registration_);
        // The old cancellable is cancelled and released before a fresh one is made for the new
        // call, so any earlier call still in flight ends as cancelled.
        item->registration_ = g_cancellable_new();
        g_dbus_connection_call(item->bus_, kWatcherName, kWatcherPath, kWatcherInterface,
                               "RegisterStatusNotifierItem", g_variant_new("(s)", address.c_str()),
                               nullptr, G_DBUS_CALL_FLAGS_NONE, -1, item->registration_,
                               &on_registered, item);
        // The new watcher may already know of a host, so the question is asked without waiting for
        // a host signal.
        item->ask_for_host();
    }

    static void on_watcher_vanished(GDBusConnection*, const gchar*, gpointer self) {
        auto* item = static_cast<StatusNotifierItem*>(self);
        // Both flags stay false until the watcher appears again and answers anew.
        item->registered_ = false;
        item->host_registered_ = false;
    }

    // The bus dropped us (it went away, or refused something we sent): the panel no longer
    // shows the item, so a close must minimize from now on rather than hide for good.
    static void on_bus_closed(GDBusConnection*, gboolean, GError* error, gpointer self) {
        auto* item = static_cast<StatusNotifierItem*>(self);
        item->bus_lost_ = true;
        g_message("tray icon %s: the session bus connection was lost (%s); going on without it",
                  item->id_.c_str(), error ? error->message : "closed");
    }

    // Cancelled when the item is gone or a newer registration replaced this one.
    static void on_registered(GObject* bus, GAsyncResult* result, gpointer self) {
        // Any error, including cancellation, leaves registered_ false and does not touch the item.
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, nullptr);
        if (reply != nullptr) {
            static_cast<StatusNotifierItem*>(self)->registered_ = true;
            g_variant_unref(reply);
        }
    }

    static void on_watcher_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                  const gchar* signal, GVariant*, gpointer self) {
        const std::string name = signal;
        if (name == "StatusNotifierHostRegistered" || name == "StatusNotifierHostUnregistered") {
            static_cast<StatusNotifierItem*>(self)->ask_for_host();
        }
    }

    // Announcements coalesce: one question in flight at most, and one more after its answer
    // when anything was announced meanwhile. A panel announcing without end then costs one
    // round trip at a time, not a queued call per announcement.
    void ask_for_host() {
        // For example, three announcements that arrive during one pending Get set this flag three
        // times but lead to only one more Get after the answer.
        if (asking_for_host_) {
            ask_again_ = true;
            return;
        }
        asking_for_host_ = true;
        ask_again_ = false;
        // Reads the watcher's IsStatusNotifierHostRegistered property, expecting the reply to have
        // the type (v).
        g_dbus_connection_call(
            bus_, kWatcherName, kWatcherPath, "org.freedesktop.DBus.Properties", "Get",
            g_variant_new("(ss)", kWatcherInterface, "IsStatusNotifierHostRegistered"),
            G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, -1, cancellable_, &on_host_answer, this);
    }

    static void on_host_answer(GObject* bus, GAsyncResult* result, gpointer self) {
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
        // Cancellation happens only in the destructor, so the item must not be touched in that
        // case.
        const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
        g_clear_error(&error);
        if (cancelled)
            return;  // the item is gone
        auto* item = static_cast<StatusNotifierItem*>(self);
        item->asking_for_host_ = false;
        if (reply != nullptr) {  // no answer: keep what we knew
            GVariant* value = nullptr;
            g_variant_get(reply, "(v)", &value);
            // A value that is not a boolean counts as no host.
            item->host_registered_ =
                g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
            g_variant_unref(value);
            g_variant_unref(reply);
        }
        // Asks once more only when an announcement came in while the answer was pending.
        if (item->ask_again_)
            item->ask_for_host();
    }

    GDBusConnection* bus_;
    TrayIconSettings settings_;
    std::string id_;
    std::string bus_name_;
    std::string item_path_;
    std::string menu_path_;
    TrayMenu menu_;
    // Cancels the host questions, and is cancelled only when the item is destroyed.
    GCancellable* cancellable_ = g_cancellable_new();
    GCancellable* registration_ = g_cancellable_new();  // of the registration in flight
    unsigned object_id_ = 0;
    unsigned name_id_ = 0;
    unsigned host_signal_id_ = 0;
    unsigned watch_id_ = 0;
    gulong closed_id_ = 0;
    bool bus_lost_ = false;
    bool registered_ = false;
    bool host_registered_ = false;
    bool asking_for_host_ = false;
    bool ask_again_ = false;
};

}  // namespace

// The menu is checked before the bus is reached, so a refused menu opens no connection. The item's
// destructor later drops one reference to the connection.
std::unique_ptr<TrayIcon> TrayIcon::create(TrayIconSettings settings, std::string& error) {
    if (auto refusal = tray_menu_refusal(settings.menu)) {
        error = *refusal;
        return nullptr;
    }
    GError* bus_error = nullptr;
    GDBusConnection* bus = platform::session_bus(&bus_error);
    if (bus == nullptr) {
        // The bus error text is copied into error before the GError is freed.
        error = std::string("cannot reach the session bus: ") + bus_error->message;
        g_error_free(bus_error);
        return nullptr;
    }
    return std::make_unique<StatusNotifierItem>(bus, std::move(settings), next_counter());
}

}  // namespace ostrel::framework
