/*
 * Checks how PluginArgs reads named keys from a command's payload. A missing, null or wrongly
 * typed value throws CommandFailure, whose text names the key and the command. The helper turns
 * that throw into a string, so each case compares one rejection text.
 */
#include <gtest/gtest.h>

#include "framework/plugins/plugin_args.h"

using namespace ostrel::framework;
using nlohmann::json;

namespace {

// The rejection text of reading `read` from `args`, or "" when it succeeds.
template <class Read>
std::string rejection(const Payload& payload, Read read) {
    // Every case reads under "plugin:path|join", which is why the expected prefix names that
    // command.
    const PluginArgs args("plugin:path|join", payload);
    try {
        read(args);
    } catch (const CommandFailure& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(PluginArgsTest, WrongOrMissingValuesAreNamedInTheRejection) {
    const std::string prefix = "invalid args `paths` for command `plugin:path|join`: ";
    const auto texts = [](const PluginArgs& a) { a.texts("paths"); };
    // Null counts as missing. A non-array value is reported with "got" and a bad element with
    // "found". A payload that is an array or raw bytes has no object to take keys from.
    const std::pair<Payload, std::string> cases[] = {
        {json::object(), "missing required key paths"},
        {json{{"paths", nullptr}}, "missing required key paths"},
        {json{{"paths", "a"}}, "expected an array of strings, got string"},
        {json{{"paths", {"a", 1}}}, "expected an array of strings, found integer"},
        {json::array(), "the call carries no argument object"},
        {std::vector<std::uint8_t>{1, 2}, "the call carries no argument object"},
    };
    for (const auto& [payload, reason] : cases)
        EXPECT_EQ(rejection(payload, texts), prefix + reason) << reason;
    EXPECT_EQ(rejection(json{{"paths", {"a", "b"}}}, texts), "");
}

TEST(PluginArgsTest, NumbersIdsAndFlagsTakeOnlyTheirKind) {
    const auto read_rid = [](const PluginArgs& a) { a.rid("paths"); };
    const auto read_integer = [](const PluginArgs& a) { a.integer("paths"); };
    const auto read_boolean = [](const PluginArgs& a) { a.boolean("paths"); };
    EXPECT_EQ(rejection(json{{"paths", 7}}, read_rid), "");
    EXPECT_EQ(rejection(json{{"paths", 7.0}}, read_rid), "");  // the page's numbers are doubles
    // rid takes only a non-negative whole number that fits 32 bits: -1, 7.5 and 2^32 fail, as do a
    // string and a boolean.
    for (const json& bad : {json(-1), json(7.5), json(4294967296LL), json("7"), json(true)})
        EXPECT_NE(rejection(json{{"paths", bad}}, read_rid), "") << bad;
    EXPECT_EQ(rejection(json{{"paths", -3}}, read_integer), "");
    // integer takes negative numbers but not fractions.
    EXPECT_NE(rejection(json{{"paths", 0.5}}, read_integer), "");
    EXPECT_EQ(rejection(json{{"paths", false}}, read_boolean), "");
    // boolean does not take 0 as false; the kind of the value it got is named in the text.
    EXPECT_EQ(rejection(json{{"paths", 0}}, read_boolean),
              "invalid args `paths` for command `plugin:path|join`: expected a boolean, got "
              "integer");

    const PluginArgs args("plugin:path|basename", json{{"path", "/a"}, {"ext", nullptr}});
    EXPECT_EQ(args.text("path"), "/a");
    EXPECT_FALSE(args.optional_text("ext"));  // null stands for a value left out
}
