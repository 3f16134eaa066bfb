/*
 * Builds complete JSON values from outside text by feeding the depth-limited SAX reader into the
 * library's own DOM builder, once for plain values and once for values that keep key order.
 */
#include "input/json_input.h"

namespace ostrel::input {

namespace {

template <class Json>
Json parse_as(std::string_view text) {
    Json value;
    nlohmann::detail::json_sax_dom_parser<Json> builder(value);
    read_json(text, builder);
    return value;
}

}  // namespace

nlohmann::json parse_json(std::string_view text) {
    return parse_as<nlohmann::json>(text);
}

nlohmann::ordered_json parse_ordered_json(std::string_view text) {
    return parse_as<nlohmann::ordered_json>(text);
}

}  // namespace ostrel::input
