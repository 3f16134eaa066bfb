#pragma once

#include <gio/gio.h>

namespace ostrel::platform {

// The process's shared session bus connection (a new reference), or null with `error` set.
// GIO ends a process whose shared connection the bus drops; this one only closes, so that a
// lost bus never takes the window down: whoever uses it watches its "closed" signal.
GDBusConnection* session_bus(GError** error);

}  // namespace ostrel::platform
