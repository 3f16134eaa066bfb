// A file manager that has hung, for end-to-end runs: it holds org.freedesktop.FileManager1 on
// the session bus, prints "ready" once it does, then "ShowItems <uri>" for each item it is
// asked to show, and never answers.
#include <gio/gio.h>

#include <cstdio>

#include "support/file_manager_interface.h"

namespace {

void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
             GVariant* parameters, GDBusMethodInvocation* invocation, gpointer) {
    GVariantIter* uris = nullptr;
    g_variant_get(parameters, "(as&s)", &uris, nullptr);
    const gchar* uri = nullptr;
    while (g_variant_iter_next(uris, "&s", &uri))
        std::printf("%s %s\n", method, uri);
    std::fflush(stdout);
    g_variant_iter_free(uris);
    g_object_ref(invocation);  // held and never answered
}

}  // namespace

int main() {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (bus == nullptr) {
        std::fprintf(stderr, "hung-file-manager: no session bus\n");
        return 1;
    }
    GDBusNodeInfo* node =
        g_dbus_node_info_new_for_xml(ostrel::testing::kFileManagerInterface, nullptr);
    static const GDBusInterfaceVTable vtable{&on_call, nullptr, nullptr, {}};
    g_dbus_connection_register_object(bus, "/org/freedesktop/FileManager1", node->interfaces[0],
                                      &vtable, nullptr, nullptr, nullptr);
    GVariant* owned = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", "org.freedesktop.FileManager1", 4u /* no queue */),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    guint32 result = 0;
    if (owned)
        g_variant_get(owned, "(u)", &result);
    if (result != 1) {  // the primary owner
        std::fprintf(stderr, "hung-file-manager: the name is taken\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    g_main_loop_run(g_main_loop_new(nullptr, FALSE));
}
