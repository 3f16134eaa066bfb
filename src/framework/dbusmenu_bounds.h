#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <gio/gio.h>

namespace ostrel::framework {

// The most one dbusmenu call from a panel may name. A panel sends a few events at a time and
// asks for the dozen properties the protocol has; the menu server's work grows with each
// entry, so 100,000 of them held the main loop for seconds.
inline constexpr std::size_t kMaxMenuEventsPerCall = 1000;        // EventGroup, AboutToShowGroup
inline constexpr std::size_t kMaxMenuPropertyNamesPerCall = 256;  // GetLayout, GetGroupProperties

// Why a com.canonical.dbusmenu call `member` with arguments `body` is refused; absent when it
// stays within the bounds (or is not one that names a list).
std::optional<std::string> dbusmenu_call_refusal(std::string_view member, GVariant* body);

// Answers a dbusmenu call past the bounds on `bus` with an error before it reaches the menu
// server (on the connection's own thread, so the main loop never sees it). Once per connection.
void bound_dbusmenu_calls(GDBusConnection* bus);

}  // namespace ostrel::framework
