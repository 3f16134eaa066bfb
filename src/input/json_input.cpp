#include "input/json_input.h"

namespace ostrel::input {

nlohmann::json parse_json(std::string_view text) {
    nlohmann::json value;
    nlohmann::detail::json_sax_dom_parser<nlohmann::json> builder(value);
    read_json(text, builder);
    return value;
}

}  // namespace ostrel::input
