#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include "framework/call.h"

namespace ostrel::framework {

// The longest call the bridge takes, in bytes of its JSON text (a byte body as a list of
// numbers, e.g. a PNG of 1 MiB as some 3.6 MB): longer ones are refused from their length,
// before they are read, so that no call holds the main thread for long (the longest taken,
// two million zero bytes, takes well under a second to cross and read).
inline constexpr std::size_t kMaxCallBytes = 4 << 20;

// Why a longer call is refused.
std::string call_size_refusal();

// A call as the bridge's page half posts it: its command and its arguments.
struct CallText {
    std::string command;
    Payload payload;
};

// Reads the JSON text of a call carrying `key`; the refusal's text when it is not one
// (a text over the limit is refused before it is read). A byte list (the
// body, `{"bytes": [...]}`, or an argument the command takes as bytes) is read straight
// into bytes: a million JSON values would cost the main thread far more than the text.
// Any other list, and a byte list holding anything but integers 0-255, is read as before.
std::variant<CallText, std::string> read_call_text(std::string_view text, const std::string& key);

// Whether `command` takes its argument `key` as a list of bytes.
bool takes_byte_list(std::string_view command, std::string_view key);

}  // namespace ostrel::framework
