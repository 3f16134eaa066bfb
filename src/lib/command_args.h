#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace ostrel::lib {

// A page call's arguments: normally a JSON value, or a raw byte body.
using CallPayload = std::variant<nlohmann::json, std::vector<std::uint8_t>>;

// Thrown by ArgReader with the complete rejection text; the dispatcher replies with it.
class ArgRejection : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Reads one command's arguments by their camelCase keys, with the rejection texts the page
// receives: "invalid args `<key>` for command `<command>`: <reason>".
class ArgReader {
  public:
    ArgReader(std::string command, const CallPayload& payload)
        : command_(std::move(command)), payload_(payload) {}

    std::string text(const std::string& key) const;
    std::optional<std::string> optional_text(const std::string& key) const;
    bool boolean(const std::string& key) const;
    std::uint32_t u32(const std::string& key) const;

    // A record or list read by its own reader, which throws std::invalid_argument with its
    // reason; the reason reaches the page framed like the others.
    template <class ReadValue>
    auto record(const std::string& key, ReadValue&& read_value) const {
        const nlohmann::json& value = present(key);
        try {
            return read_value(value);
        } catch (const std::invalid_argument& e) {
            throw reject(key, e.what());
        }
    }

    // The JSON reader's words for a value, as in "integer `5`" or "boolean `true`".
    static std::string describe(const nlohmann::json& value);

  private:
    const nlohmann::json& present(const std::string& key) const;
    ArgRejection reject(const std::string& key, const std::string& reason) const;
    ArgRejection wrong_type(const std::string& key, const nlohmann::json& value,
                            const char* wanted) const;

    std::string command_;
    const CallPayload& payload_;
};

}  // namespace ostrel::lib
