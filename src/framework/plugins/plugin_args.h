#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/call.h"

namespace ostrel::framework {

// A plugin command's failure; its text is the page's rejection.
class CommandFailure : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Reads a plugin command's arguments by their camelCase keys. A missing or mistyped value
// throws a CommandFailure: "invalid args `<key>` for command `<command>`: <reason>".
class PluginArgs {
  public:
    PluginArgs(std::string command_key, const Payload& payload);

    // The value under `key`, or null when it is absent or JSON null.
    const nlohmann::json* find(std::string_view key) const;
    const nlohmann::json& value(std::string_view key) const;
    std::string text(std::string_view key) const;
    std::optional<std::string> optional_text(std::string_view key) const;
    bool boolean(std::string_view key) const;
    std::int64_t integer(std::string_view key) const;
    double number(std::string_view key) const;
    std::uint32_t rid(std::string_view key) const;
    std::vector<std::string> texts(std::string_view key) const;
    // A list of integers 0-255 (as the bridge read it: already bytes, or a list of numbers).
    std::vector<std::uint8_t> bytes(std::string_view key) const;

    CommandFailure invalid(std::string_view key, const std::string& reason) const;
    const std::string& command_key() const { return command_; }

  private:
    std::string command_;
    nlohmann::json args_;  // null when the call carried no argument object
};

// The JSON reader's words for the kind of a value: "string", "integer", "null", ...
std::string json_kind(const nlohmann::json& value);

// A rid read from a JSON value; absent when it is not an integer in range.
std::optional<std::uint32_t> rid_of(const nlohmann::json& value);

}  // namespace ostrel::framework
