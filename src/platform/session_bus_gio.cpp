/*
 * Gets the shared session bus synchronously and clears exit-on-close on any connection obtained.
 */
#include "platform/session_bus.h"

namespace ostrel::platform {

GDBusConnection* session_bus(GError** error) {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error);
    // On failure, null returns with `error` as GIO filled it.
    if (bus)
        g_dbus_connection_set_exit_on_close(bus, FALSE);
    return bus;
}

}  // namespace ostrel::platform
