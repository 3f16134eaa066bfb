#include "framework/call_text.h"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "framework/byte_list_scan.h"
#include "input/json_input.h"

namespace ostrel::framework {

namespace {

using json = nlohmann::json;

// Bytes read back into the list of numbers they came as.
json as_numbers(const std::vector<std::uint8_t>& bytes) {
    json list = json::array();
    auto& elements = list.get_ref<json::array_t&>();
    elements.reserve(bytes.size());
    for (const std::uint8_t b : bytes)
        elements.emplace_back(static_cast<json::number_unsigned_t>(b));
    return list;
}

// Builds the call's value as the library's own reader does, putting back the byte lists
// blanked out of its text: as bytes where a byte list may stand (the body, or directly
// under "args"), elsewhere as the numbers they were.
class CallBuilder {
  public:
    CallBuilder(json& root, std::map<std::size_t, std::vector<std::uint8_t>> lists)
        : root_(root), lists_(std::move(lists)) {}

    bool null() { return add(nullptr); }
    bool boolean(bool v) { return add(v); }
    bool number_integer(json::number_integer_t v) { return add(v); }
    bool number_unsigned(json::number_unsigned_t v) { return add(v); }
    bool number_float(json::number_float_t v, const std::string&) { return add(v); }
    bool string(std::string& v) { return add(std::move(v)); }
    bool binary(json::binary_t& v) { return add(std::move(v)); }
    bool key(std::string& v) {
        if (stack_.size() == 1)
            top_key_ = v;
        member_ = &(*stack_.back())[v];
        return true;
    }
    bool start_object(std::size_t) {
        stack_.push_back(add(json::value_t::object));
        return true;
    }
    bool end_object() {
        stack_.pop_back();
        return true;
    }
    bool start_array(std::size_t) {
        const bool byte_list_place =
            (stack_.size() == 1 && top_key_ == "bytes") ||
            (stack_.size() == 2 && top_key_ == "args" && stack_.back()->is_object());
        json* list = add(json::value_t::array);
        stack_.push_back(list);
        // A blanked list is empty in the text: its end comes next.
        const auto blanked = lists_.find(lists_seen_++);
        if (blanked != lists_.end())
            *list = byte_list_place ? json::binary(std::move(blanked->second))
                                    : as_numbers(blanked->second);
        return true;
    }
    bool end_array() {
        stack_.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        return false;  // the depth-limited reader around this one throws first
    }

  private:
    // A new value in place: the root, the next element of a list or the member named.
    template <class Value>
    json* add(Value&& value) {
        if (stack_.empty()) {
            root_ = json(std::forward<Value>(value));
            return &root_;
        }
        if (stack_.back()->is_array()) {
            auto& elements = stack_.back()->get_ref<json::array_t&>();
            elements.emplace_back(std::forward<Value>(value));
            return &elements.back();
        }
        *member_ = json(std::forward<Value>(value));
        return member_;
    }

    json& root_;
    std::map<std::size_t, std::vector<std::uint8_t>> lists_;
    std::size_t lists_seen_ = 0;
    std::vector<json*> stack_;
    json* member_ = nullptr;
    std::string top_key_;
};

bool has_text(const json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string();
}

// Takes the arguments out of `message`: a copy of a large list would cost as much as reading it.
std::optional<Payload> payload_of(json& message, const std::string& command) {
    if (message.contains("bytes")) {
        json& bytes = message["bytes"];
        if (bytes.is_binary())
            return Payload(std::vector<std::uint8_t>(std::move(bytes.get_binary())));
        if (!bytes.is_array())
            return std::nullopt;
        std::vector<std::uint8_t> body;
        for (const json& b : bytes) {
            if (!b.is_number_unsigned() || b.get<std::uint64_t>() > 255)
                return std::nullopt;
            body.push_back(b.get<std::uint8_t>());
        }
        return Payload(std::move(body));
    }
    const auto args = message.find("args");
    if (args == message.end())
        return Payload(json::object());
    if (args->is_object())
        for (auto& [key, value] : args->items())
            if (value.is_binary() && !takes_byte_list(command, key))
                value = as_numbers(value.get_binary());
    return Payload(std::move(*args));
}

}  // namespace

std::string call_size_refusal() {
    return "the call is larger than the command bridge's limit of " +
           std::to_string(kMaxCallBytes >> 20) + " MiB";
}

bool takes_byte_list(std::string_view command, std::string_view key) {
    return (command == "plugin:image|from_bytes" && key == "bytes") ||
           (command == "plugin:image|new" && key == "rgba");
}

std::variant<CallText, std::string> read_call_text(std::string_view text, const std::string& key) {
    if (text.size() > kMaxCallBytes)
        return call_size_refusal();
    // The byte lists are read here, a plain loop over their digits; the JSON reader then
    // meets each as an empty list.
    std::string blanked(text);
    auto lists = blank_byte_lists(blanked);
    json parsed;
    try {
        CallBuilder builder(parsed, std::move(lists));
        input::read_json(blanked, builder);
    } catch (const input::JsonInputError&) {
        // The reader's refusal quotes what it read last, which the blanking may have changed:
        // the text is read again as it came, for the words it always gave.
        try {
            parsed = input::parse_json(text);
        } catch (const input::JsonInputError& e) {
            return std::string("the call cannot be read: ") + e.what();
        }
    }
    if (!parsed.is_object() || !has_text(parsed, "key") || parsed["key"] != key ||
        !has_text(parsed, "command"))
        return std::string("the call does not come from the command bridge");
    CallText call{parsed["command"], {}};
    std::optional<Payload> payload = payload_of(parsed, call.command);
    if (!payload)
        return std::string("the call carries an unreadable byte body");
    call.payload = std::move(*payload);
    return call;
}

}  // namespace ostrel::framework
