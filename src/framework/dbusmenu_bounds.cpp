/*
 * Puts a filter on a D-Bus connection that answers com.canonical.dbusmenu method calls naming too
 * long a list with a LimitsExceeded error, then drops them. dbusmenu_call_refusal makes the
 * decision from a table of members, body shapes and limits, and can be used without the filter.
 */
#include "framework/dbusmenu_bounds.h"

namespace ostrel::framework {

namespace {

constexpr const char* kMenuInterface = "com.canonical.dbusmenu";
constexpr const char* kBoundedKey = "ostrel-dbusmenu-bounded";

struct Bound {
    const char* member;
    const char* signature;  // of the arguments
    std::size_t argument;   // the list among them
    std::size_t most;
    const char* what;
};

// Each row gives the member, the type of the whole body, which child of the body is the counted
// list, and its limit. GetLayout's body "(iias)" holds its property names at child 2, so 300 of
// them give "GetLayout names 300 property names; a menu call may name at most 256".
constexpr Bound kBounds[] = {
    {"EventGroup", "(a(isvu))", 0, kMaxMenuEventsPerCall, "events"},
    {"AboutToShowGroup", "(ai)", 0, kMaxMenuEventsPerCall, "items"},
    {"GetLayout", "(iias)", 2, kMaxMenuPropertyNamesPerCall, "property names"},
    {"GetGroupProperties", "(aias)", 1, kMaxMenuPropertyNamesPerCall, "property names"},
};

GDBusMessage* refuse_oversized(GDBusConnection* bus, GDBusMessage* message, gboolean incoming,
                               gpointer) {
    // Outgoing messages, replies, signals and calls on other interfaces pass through unchanged.
    if (!incoming || g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_METHOD_CALL ||
        g_strcmp0(g_dbus_message_get_interface(message), kMenuInterface) != 0)
        return message;
    const char* member = g_dbus_message_get_member(message);
    const auto refusal =
        dbusmenu_call_refusal(member ? member : "", g_dbus_message_get_body(message));
    if (!refusal)
        return message;
    GDBusMessage* reply = g_dbus_message_new_method_error(
        message, "org.freedesktop.DBus.Error.LimitsExceeded", "%s", refusal->c_str());
    g_dbus_connection_send_message(bus, reply, G_DBUS_SEND_MESSAGE_FLAGS_NONE, nullptr, nullptr);
    g_object_unref(reply);
    // The filter owns the incoming message, so dropping it means releasing it and returning null.
    g_object_unref(message);
    return nullptr;
}

}  // namespace

std::optional<std::string> dbusmenu_call_refusal(std::string_view member, GVariant* body) {
    for (const Bound& bound : kBounds) {
        if (member != bound.member)
            continue;
        // A call of another shape is the menu server's to refuse.
        if (!body || !g_variant_is_of_type(body, G_VARIANT_TYPE(bound.signature)))
            return std::nullopt;
        GVariant* list = g_variant_get_child_value(body, bound.argument);
        const std::size_t count = g_variant_n_children(list);
        g_variant_unref(list);
        if (count <= bound.most)
            return std::nullopt;
        return std::string(bound.member) + " names " + std::to_string(count) + " " + bound.what +
               "; a menu call may name at most " + std::to_string(bound.most);
    }
    return std::nullopt;
}

void bound_dbusmenu_calls(GDBusConnection* bus) {
    // The data key marks the connection, so a second call does not add a second filter.
    if (g_object_get_data(G_OBJECT(bus), kBoundedKey))
        return;
    g_object_set_data(G_OBJECT(bus), kBoundedKey, GINT_TO_POINTER(1));
    g_dbus_connection_add_filter(bus, refuse_oversized, nullptr, nullptr);
}

}  // namespace ostrel::framework
