#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "input/utf8.h"

namespace ostrel::input {

// How deep JSON from outside may nest. Far beyond any real message, and far short of what
// the recursive copy, print and compare of a value could take before the stack runs out.
inline constexpr std::size_t kMaxJsonDepth = 128;

// JSON from outside that cannot be read: not JSON, a number out of range, or nested too
// deeply. Its text is valid UTF-8 even when the input was not.
class JsonInputError : public std::invalid_argument {
  public:
    using std::invalid_argument::invalid_argument;
};

// Passes a SAX reader's events on to `Inner`, refusing nesting deeper than the limit and
// turning every parse error into a JsonInputError.
template <class Inner>
class DepthLimitedSax {
  public:
    using json = nlohmann::json;
    explicit DepthLimitedSax(Inner& inner) : inner_(inner) {}

    bool null() { return inner_.null(); }
    bool boolean(bool v) { return inner_.boolean(v); }
    bool number_integer(json::number_integer_t v) { return inner_.number_integer(v); }
    bool number_unsigned(json::number_unsigned_t v) { return inner_.number_unsigned(v); }
    bool number_float(json::number_float_t v, const std::string& s) {
        return inner_.number_float(v, s);
    }
    bool string(std::string& v) { return inner_.string(v); }
    bool binary(json::binary_t& v) { return inner_.binary(v); }
    bool key(std::string& v) { return inner_.key(v); }
    bool start_object(std::size_t n) { return enter() && inner_.start_object(n); }
    bool end_object() { return leave() && inner_.end_object(); }
    bool start_array(std::size_t n) { return enter() && inner_.start_array(n); }
    bool end_array() { return leave() && inner_.end_array(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        // The library quotes the bytes it read last, which may cut a character in two.
        throw JsonInputError(decode_lossy(e.what()));
    }

  private:
    bool enter() {
        if (++depth_ > kMaxJsonDepth)
            throw JsonInputError("the JSON nests deeper than " + std::to_string(kMaxJsonDepth) +
                                 " levels");
        return true;
    }
    bool leave() {
        --depth_;
        return true;
    }

    Inner& inner_;
    std::size_t depth_ = 0;
};

// Reads JSON text from outside into `sax` (a SAX reader of the library's interface) under
// the depth limit. Throws JsonInputError.
template <class Sax>
void read_json(std::string_view text, Sax& sax) {
    DepthLimitedSax<Sax> limited(sax);
    nlohmann::json::sax_parse(text, &limited);
}

// JSON text from outside as a value, under the depth limit. Throws JsonInputError.
nlohmann::json parse_json(std::string_view text);

// The same, keeping each object's keys in the order received.
nlohmann::ordered_json parse_ordered_json(std::string_view text);

}  // namespace ostrel::input
