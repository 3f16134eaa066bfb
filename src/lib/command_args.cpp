/*
 * Reads typed command arguments out of a page call's payload. Each failure becomes an ArgRejection
 * whose text names the key and the command. present is the common step for every required value.
 * It refuses byte payloads, arguments that are not an object, and missing keys. The typed readers
 * then check the JSON type and, for u32, the range. describe gives the words used for a value that
 * was received.
 */
#include "lib/command_args.h"

#include <limits>
#include <sstream>

namespace ostrel::lib {

std::string ArgReader::describe(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::null:
            return "null";
        case nlohmann::json::value_t::boolean:
            return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
            return "integer `" + value.dump() + "`";
        // The stream's default formatting shows six significant digits, so 1.5 prints as "1.5".
        case nlohmann::json::value_t::number_float: {
            std::ostringstream out;
            out << value.get<double>();
            return "floating point `" + out.str() + "`";
        }
        case nlohmann::json::value_t::string:
            // The string is quoted, and any invalid UTF-8 in it is replaced rather than making
            // dump throw.
            return "string " + value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        case nlohmann::json::value_t::array:
            return "sequence";
        case nlohmann::json::value_t::object:
            return "map";
        default:
            return "value";
    }
}

ArgRejection ArgReader::reject(const std::string& key, const std::string& reason) const {
    return ArgRejection("invalid args `" + key + "` for command `" + command_ + "`: " + reason);
}

ArgRejection ArgReader::wrong_type(const std::string& key, const nlohmann::json& value,
                                   const char* wanted) const {
    return reject(key, "invalid type: " + describe(value) + ", expected " + wanted);
}

const nlohmann::json& ArgReader::present(const std::string& key) const {
    // A raw byte body has no keys, so every keyed read fails on it the same way.
    if (std::holds_alternative<std::vector<std::uint8_t>>(payload_)) {
        throw reject(key, "command " + command_ + " expected a value for key " + key +
                              " but the IPC call used a bytes payload");
    }
    const auto& args = std::get<nlohmann::json>(payload_);
    if (args.is_object()) {
        // A missing key, or arguments that are not an object at all, both end in the "missing
        // required key" text below.
        if (auto it = args.find(key); it != args.end())
            return *it;
    }
    throw reject(key, "command " + command_ + " missing required key " + key);
}

std::string ArgReader::text(const std::string& key) const {
    const nlohmann::json& value = present(key);
    if (!value.is_string())
        throw wrong_type(key, value, "a string");
    return value.get<std::string>();
}

// Unlike text, both a missing key and null give absent here. Only a value of another type is
// refused.
std::optional<std::string> ArgReader::optional_text(const std::string& key) const {
    if (std::holds_alternative<std::vector<std::uint8_t>>(payload_))
        present(key);  // throws
    const auto& args = std::get<nlohmann::json>(payload_);
    if (!args.is_object())
        return std::nullopt;
    auto it = args.find(key);
    if (it == args.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw wrong_type(key, *it, "a string");
    return it->get<std::string>();
}

bool ArgReader::boolean(const std::string& key) const {
    const nlohmann::json& value = present(key);
    if (!value.is_boolean())
        throw wrong_type(key, value, "a boolean");
    return value.get<bool>();
}

std::uint32_t ArgReader::u32(const std::string& key) const {
    const nlohmann::json& value = present(key);
    if (!value.is_number_integer())
        throw wrong_type(key, value, "u32");
    // Parsed JSON holds non-negative numbers as unsigned, but a value built in code may be
    // a signed one: judge the number, not how it is stored.
    const bool fits =
        value.is_number_unsigned()
            ? value.get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max()
            : value.get<std::int64_t>() >= 0 &&
                  value.get<std::int64_t>() <= std::numeric_limits<std::uint32_t>::max();
    // For example, 4294967296 or a stored -1 gets the "invalid value" text, while a string gets
    // "invalid type" above.
    if (!fits)
        throw reject(key, "invalid value: integer `" + value.dump() + "`, expected u32");
    return value.get<std::uint32_t>();
}

}  // namespace ostrel::lib
