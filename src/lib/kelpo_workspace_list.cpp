#include "lib/kelpo_workspace_list.h"

#include <set>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "input/json_input.h"
#include "lib/command_args.h"

using nlohmann::json;

namespace ostrel::lib {
namespace {

// Parsed text is valid UTF-8, so a name marked with a byte that UTF-8 never holds cannot
// come from the input.
const std::string kRepeatedMark = "\xff";

// Builds the value as the library's own reader does, except that a member name repeated in
// one object is kept under a marked name, where the record readers find and refuse it.
class RepeatMarkingSax : public nlohmann::detail::json_sax_dom_parser<json> {
  public:
    using json_sax_dom_parser::json_sax_dom_parser;
    bool start_object(std::size_t n) {
        names_.emplace_back();
        return json_sax_dom_parser::start_object(n);
    }
    bool key(std::string& name) {
        if (names_.back().insert(name).second)
            return json_sax_dom_parser::key(name);
        std::string marked = kRepeatedMark + name;
        return json_sax_dom_parser::key(marked);
    }
    bool end_object() {
        names_.pop_back();
        return json_sax_dom_parser::end_object();
    }

  private:
    std::vector<std::set<std::string>> names_;
};

std::invalid_argument wrong_type(const json& value, const std::string& wanted) {
    return std::invalid_argument("invalid type: " + ArgReader::describe(value) + ", expected " +
                                 wanted);
}

// The fields of one record, given as an object or as an array in declaration order.
class RecordFields {
  public:
    RecordFields(const json& value, const std::string& record, std::vector<std::string> names,
                 std::size_t required)
        : value_(value), names_(std::move(names)), required_(required) {
        const std::string expected = "struct " + record;
        if (value.is_array() && (value.size() < required || value.size() > names_.size())) {
            throw std::invalid_argument("invalid length " + std::to_string(value.size()) +
                                        ", expected " + expected + " with " +
                                        std::to_string(names_.size()) + " element" +
                                        (names_.size() == 1 ? "" : "s"));
        }
        if (!value.is_array() && !value.is_object())
            throw wrong_type(value, expected);
    }

    // The field's value; null when an optional field is absent.
    const json* get(std::size_t index) const {
        if (value_.is_array())
            return index < value_.size() ? &value_[index] : nullptr;
        const std::string& name = names_[index];
        if (value_.contains(kRepeatedMark + name))
            throw std::invalid_argument("duplicate field `" + name + "`");
        if (auto it = value_.find(name); it != value_.end())
            return &*it;
        if (index < required_)
            throw std::invalid_argument("missing field `" + name + "`");
        return nullptr;
    }

  private:
    const json& value_;
    std::vector<std::string> names_;
    std::size_t required_;
};

std::string text(const json& value) {
    if (!value.is_string())
        throw wrong_type(value, "a string");
    return value.get<std::string>();
}

KelpoWorkspaceItem read_item(const json& value) {
    RecordFields fields(value, "KelpoWorkspaceItem", {"workspace_id", "label", "focused"}, 2);
    KelpoWorkspaceItem item{text(*fields.get(0)), text(*fields.get(1))};
    if (const json* focused = fields.get(2)) {
        if (!focused->is_boolean())
            throw wrong_type(*focused, "a boolean");
        item.focused = focused->get<bool>();
    }
    return item;
}

KelpoWorkspaceListResult read_result(const json& value) {
    RecordFields fields(value, "KelpoWorkspaceListResult", {"workspaces"}, 1);
    const json& list = *fields.get(0);
    if (!list.is_array())
        throw wrong_type(list, "a sequence");
    KelpoWorkspaceListResult result;
    for (const json& item : list)
        result.workspaces.push_back(read_item(item));
    return result;
}

}  // namespace

KelpoWorkspaceListResponse read_workspace_list(const std::string& text) {
    json root;
    RepeatMarkingSax sax(root);
    input::read_json(text, sax);  // its error is an std::invalid_argument
    RecordFields fields(root, "KelpoWorkspaceListResponse", {"result"}, 1);
    return {read_result(*fields.get(0))};
}

}  // namespace ostrel::lib
