#pragma once

#include <chrono>

#include <libsoup/soup.h>

namespace ostrel::framework {

// Gives every request on `server` `limit` to arrive whole, headers and body, counted from
// when the server starts waiting for it (a new connection, or the previous answer sent). A
// request still incomplete then goes to `on_late`, which answers it and ends its connection:
// a client that sends slowly, or nothing, must not hold a connection for ever. Call it on
// the server's thread, before it listens.
void limit_request_time(SoupServer* server, std::chrono::milliseconds limit,
                        void (*on_late)(SoupServerMessage* message));

}  // namespace ostrel::framework
