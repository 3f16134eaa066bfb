/*
 * Serves a small StatusNotifierWatcher on a given connection. The constructor registers an object
 * at /StatusNotifierWatcher and asks for the watcher's well-known name, and the vtable lambdas
 * update the host's state as calls and property reads arrive. Each registration is stored as
 * "service sender" and passed to on_registration, and the item list and the host-registered answer
 * are built from that state. The destructor gives up the name and the object and flushes before it
 * drops its reference to the connection.
 */
#include "support/fake_tray_host.h"

namespace ostrel::testing {

namespace {

constexpr const char* kWatcherXml = R"xml(
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>)xml";

}  // namespace

FakeTrayHost::FakeTrayHost(GDBusConnection* bus, bool with_host)
    : bus_(G_DBUS_CONNECTION(g_object_ref(bus))), with_host_(with_host) {
    // The node and the vtable are static, built once and shared by every host; each host passes
    // itself as the user data the lambdas cast back.
    static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kWatcherXml, nullptr);
    static const GDBusInterfaceVTable vtable = {
        [](GDBusConnection* connection, const gchar* sender, const gchar* path,
           const gchar* interface, const gchar* method, GVariant* parameters,
           GDBusMethodInvocation* invocation, gpointer self) {
            auto* host = static_cast<FakeTrayHost*>(self);
            if (std::string(method) == "RegisterStatusNotifierItem") {
                const gchar* service = nullptr;
                // The &s format borrows the string from parameters without copying it, so service
                // is valid only during this call.
                g_variant_get(parameters, "(&s)", &service);
                // The sender is the caller's unique bus name, added after a space so that the
                // items property can cut it off again.
                host->registrations_.push_back(std::string(service) + " " + sender);
                if (host->on_registration) {
                    host->on_registration(host->registrations_.back());
                }
                g_dbus_connection_emit_signal(connection, nullptr, path, interface,
                                              "StatusNotifierItemRegistered",
                                              g_variant_new("(s)", service), nullptr);
            }
            // Every method, RegisterStatusNotifierHost included, gets an empty reply; only item
            // registrations change state.
            g_dbus_method_invocation_return_value(invocation, nullptr);
        },
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property,
           GError**, gpointer self) -> GVariant* {
            auto* host = static_cast<FakeTrayHost*>(self);
            const std::string name = property;
            if (name == "IsStatusNotifierHostRegistered") {
                ++host->host_queries_;
                return g_variant_new_boolean(host->with_host_);
            }
            if (name == "ProtocolVersion") {
                return g_variant_new_int32(0);
            }
            // Any other property name falls through to the item list, which takes the part of each
            // registration before its first space, e.g. "svc" from "svc :1.5".
            GVariantBuilder items;
            g_variant_builder_init(&items, G_VARIANT_TYPE("as"));
            for (const std::string& registration : host->registrations_) {
                g_variant_builder_add(&items, "s",
                                      registration.substr(0, registration.find(' ')).c_str());
            }
            return g_variant_builder_end(&items);
        },
        nullptr,
        {}};
    object_id_ = g_dbus_connection_register_object(
        bus_, "/StatusNotifierWatcher", node->interfaces[0], &vtable, this, nullptr, nullptr);
    name_id_ = g_bus_own_name_on_connection(
        bus_, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, gpointer self) {
            // Only the name-acquired callback is given, so owns_name_ never goes back to false.
            static_cast<FakeTrayHost*>(self)->owns_name_ = true;
        },
        nullptr, this, nullptr);
}

void FakeTrayHost::announce_host(std::size_t times) {
    for (std::size_t i = 0; i < times; ++i)
        g_dbus_connection_emit_signal(bus_, nullptr, "/StatusNotifierWatcher",
                                      "org.kde.StatusNotifierWatcher",
                                      "StatusNotifierHostRegistered", nullptr, nullptr);
}

FakeTrayHost::~FakeTrayHost() {
    g_bus_unown_name(name_id_);
    g_dbus_connection_unregister_object(bus_, object_id_);
    // Flushing sends the queued release messages before the connection reference is dropped.
    g_dbus_connection_flush_sync(bus_, nullptr, nullptr);
    g_object_unref(bus_);
}

}  // namespace ostrel::testing
