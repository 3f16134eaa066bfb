/*
 * Turns the JSON targets argument into DiscardFileTarget values, throwing std::invalid_argument
 * for anything misshapen with messages such as "invalid type", "invalid length" and "missing
 * field". read_discard_targets walks the array and passes each element to read_target, which
 * accepts either an object with named fields or a positional array.
 */
#include "lib/discard_target_reader.h"

#include <stdexcept>

#include "lib/command_args.h"

namespace ostrel::lib {
namespace {

// This is the expected type in messages, e.g. "invalid type: ..., expected struct
// DiscardFileTarget".
constexpr const char* kRecord = "struct DiscardFileTarget";

[[noreturn]] void wrong_type(const nlohmann::json& value, const std::string& wanted) {
    throw std::invalid_argument("invalid type: " + ArgReader::describe(value) + ", expected " +
                                wanted);
}

std::string read_path(const nlohmann::json& value) {
    if (!value.is_string())
        wrong_type(value, "a string");
    return value.get<std::string>();
}

bool read_flag(const nlohmann::json& value) {
    if (!value.is_boolean())
        wrong_type(value, "a boolean");
    return value.get<bool>();
}

// Only path and is_untracked are looked up, so any other members of an object are ignored.
const nlohmann::json& member(const nlohmann::json& object, const char* name) {
    auto it = object.find(name);
    if (it == object.end())
        throw std::invalid_argument(std::string("missing field `") + name + "`");
    return *it;
}

git::DiscardFileTarget read_target(const nlohmann::json& element) {
    if (element.is_object())
        return {read_path(member(element, "path")), read_flag(member(element, "is_untracked"))};
    if (!element.is_array())
        wrong_type(element, kRecord);
    if (element.size() < 2) {
        throw std::invalid_argument("invalid length " + std::to_string(element.size()) +
                                    ", expected " + kRecord + " with 2 elements");
    }
    // Both fields are read before the upper length check, so for ["a", 1, 2] the flag's type is
    // reported ("expected a boolean"), while ["a", true, 2] gives "invalid length 3".
    git::DiscardFileTarget target{read_path(element[0]), read_flag(element[1])};
    if (element.size() > 2) {
        throw std::invalid_argument("invalid length " + std::to_string(element.size()) +
                                    ", expected fewer elements in array");
    }
    return target;
}

}  // namespace

std::vector<git::DiscardFileTarget> read_discard_targets(const nlohmann::json& value) {
    if (!value.is_array())
        wrong_type(value, "a sequence");
    std::vector<git::DiscardFileTarget> targets;
    // An empty array gives an empty vector, and the first bad element aborts the whole read.
    for (const nlohmann::json& element : value)
        targets.push_back(read_target(element));
    return targets;
}

}  // namespace ostrel::lib
