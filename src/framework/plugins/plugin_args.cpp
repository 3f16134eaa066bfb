/*
 * Implements PluginArgs, the typed reader over one command's JSON argument object, plus two free
 * helpers. The constructor keeps the payload only when it is a JSON object. find treats an absent
 * key and JSON null alike, value turns that absence into the uniform invalid-args failure, and
 * each typed getter goes through value and checks the JSON kind. On a mismatch the getter throws
 * through invalid, with json_kind naming what arrived. rid_of is shared by rid and bytes, so whole
 * floating-point numbers from the page count as integers there.
 */
#include "framework/plugins/plugin_args.h"

#include <cmath>
#include <limits>

namespace ostrel::framework {

// Signed and unsigned integers are both reported as "integer" and floats as "number"; binary and
// any other kind fall back to "value".
std::string json_kind(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::null:
            return "null";
        case nlohmann::json::value_t::boolean:
            return "boolean";
        case nlohmann::json::value_t::string:
            return "string";
        case nlohmann::json::value_t::array:
            return "array";
        case nlohmann::json::value_t::object:
            return "object";
        case nlohmann::json::value_t::number_float:
            return "number";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
            return "integer";
        default:
            return "value";
    }
}

// Accepts 0 to 0xffffffff in any of the three number kinds. For example 7, 7u and 7.0 all give 7,
// while 7.5, -1 and 4294967296 give nothing.
std::optional<std::uint32_t> rid_of(const nlohmann::json& value) {
    if (value.is_number_unsigned() && value.get<std::uint64_t>() <= 0xffffffffu)
        return static_cast<std::uint32_t>(value.get<std::uint64_t>());
    if (value.is_number_integer() && value.get<std::int64_t>() >= 0 &&
        value.get<std::int64_t>() <= 0xffffffff)
        return static_cast<std::uint32_t>(value.get<std::int64_t>());
    // The page's numbers are doubles: a whole one is an id as well.
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (d >= 0 && d <= 0xffffffffu && std::floor(d) == d)
            return static_cast<std::uint32_t>(d);
    }
    return std::nullopt;
}

// A payload that is not JSON, or is JSON but not an object, leaves args_ null, which value later
// reports as a call with no argument object.
PluginArgs::PluginArgs(std::string command_key, const Payload& payload)
    : command_(std::move(command_key)) {
    // A copy: readers of nested options outlive the value they were made from.
    if (const auto* json = std::get_if<nlohmann::json>(&payload); json && json->is_object())
        args_ = *json;
}

CommandFailure PluginArgs::invalid(std::string_view key, const std::string& reason) const {
    return CommandFailure("invalid args `" + std::string(key) + "` for command `" + command_ +
                          "`: " + reason);
}

const nlohmann::json* PluginArgs::find(std::string_view key) const {
    // Guards the lookup so that a null args_ yields "absent" instead of a JSON type error.
    if (!args_.is_object())
        return nullptr;
    auto found = args_.find(key);
    return found == args_.end() || found->is_null() ? nullptr : &*found;
}

const nlohmann::json& PluginArgs::value(std::string_view key) const {
    if (const nlohmann::json* found = find(key))
        return *found;
    // The reason tells apart a missing key in a real object from a call that had no object at all.
    throw invalid(key, args_.is_object() ? "missing required key " + std::string(key)
                                         : "the call carries no argument object");
}

std::string PluginArgs::text(std::string_view key) const {
    const nlohmann::json& v = value(key);
    if (!v.is_string())
        throw invalid(key, "expected a string, got " + json_kind(v));
    return v.get<std::string>();
}

// Only an absent or null key gives nullopt. A key holding, say, a number still throws through
// text, so a wrong type is never passed over.
std::optional<std::string> PluginArgs::optional_text(std::string_view key) const {
    if (!find(key))
        return std::nullopt;
    return text(key);
}

bool PluginArgs::boolean(std::string_view key) const {
    const nlohmann::json& v = value(key);
    if (!v.is_boolean())
        throw invalid(key, "expected a boolean, got " + json_kind(v));
    return v.get<bool>();
}

double PluginArgs::number(std::string_view key) const {
    const nlohmann::json& v = value(key);
    if (!v.is_number())
        throw invalid(key, "expected a number, got " + json_kind(v));
    return v.get<double>();
}

// Takes an integer by three routes, checked in this order: a signed JSON integer, an unsigned one
// up to the int64 maximum, or a whole float. For example 3.0 gives 3, while 3.5, 1e16 and 2^63 as
// unsigned all throw.
std::int64_t PluginArgs::integer(std::string_view key) const {
    const nlohmann::json& v = value(key);
    // nlohmann reports unsigned values as integers too, so they are excluded here and
    // range-checked on the next branch.
    if (v.is_number_integer() && !v.is_number_unsigned())
        return v.get<std::int64_t>();
    if (v.is_number_unsigned() &&
        v.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<std::int64_t>::max()))
        return static_cast<std::int64_t>(v.get<std::uint64_t>());
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // The bound lies below 2^53 (about 9.007e15), where every whole double is an exact
        // integer, so the cast loses nothing.
        if (std::floor(d) == d && std::fabs(d) < 9.0e15)
            return static_cast<std::int64_t>(d);
    }
    throw invalid(key, "expected an integer, got " + json_kind(v));
}

std::uint32_t PluginArgs::rid(std::string_view key) const {
    const nlohmann::json& v = value(key);
    if (auto rid = rid_of(v))
        return *rid;
    throw invalid(key, "expected a resource id (an unsigned integer), got " + json_kind(v));
}

// An empty array gives an empty list. The first non-string item rejects the whole argument, naming
// that item's kind.
std::vector<std::string> PluginArgs::texts(std::string_view key) const {
    const nlohmann::json& v = value(key);
    if (!v.is_array())
        throw invalid(key, "expected an array of strings, got " + json_kind(v));
    std::vector<std::string> out;
    for (const nlohmann::json& item : v) {
        if (!item.is_string())
            throw invalid(key, "expected an array of strings, found " + json_kind(item));
        out.push_back(item.get<std::string>());
    }
    return out;
}

// A JSON binary value is returned as it is. An array goes element by element through rid_of plus a
// 255 limit, so 255.0 passes while 256, -1 or "a" fail with the offending element dumped into the
// message.
std::vector<std::uint8_t> PluginArgs::bytes(std::string_view key) const {
    const nlohmann::json& v = value(key);
    if (v.is_binary())
        return v.get_binary();
    if (!v.is_array())
        throw invalid(key, "expected an array of bytes, got " + json_kind(v));
    std::vector<std::uint8_t> out;
    out.reserve(v.size());
    for (const nlohmann::json& b : v) {
        const auto byte = rid_of(b);
        if (!byte || *byte > 255)
            throw invalid(key, "expected an array of bytes, found " + b.dump());
        out.push_back(static_cast<std::uint8_t>(*byte));
    }
    return out;
}

}  // namespace ostrel::framework
