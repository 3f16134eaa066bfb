/*
 * Tests read_call_text, which checks a call's key and either refuses it with a text or gives its
 * command and payload. The payload is either a byte body, from a top-level "bytes" list, or JSON,
 * where a byte list can be read straight into binary. Every outcome for the `bytes` argument of
 * from_bytes is compared with what the plain JSON reader and PluginArgs give, refusal texts
 * included, across whitespace, long lists and padding. Other tests cover refused bodies and calls,
 * lists that must stay numbers, and the exact size limit kMaxCallBytes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "framework/call_text.h"
#include "framework/ipc_bridge.h"
#include "framework/plugins/plugin_args.h"
#include "input/json_input.h"

using namespace ostrel::framework;

namespace {

std::string call(const std::string& command, const std::string& rest) {
    // `rest` is spliced in unescaped, so cases can pass malformed or truncated text.
    return R"({"key":"k","command":")" + command + "\"," + rest + "}";
}

// The bytes a plugin reads under `key`, or its refusal.
std::string bytes_read(const Payload& payload, const std::string& command, const char* key) {
    try {
        const std::vector<std::uint8_t> bytes = PluginArgs(command, payload).bytes(key);
        // Each byte is followed by a comma, so [0,1,255] reads as "bytes:0,1,255," and an empty
        // list as "bytes:".
        std::string out = "bytes:";
        for (const std::uint8_t b : bytes)
            out += std::to_string(b) + ",";
        return out;
    } catch (const CommandFailure& e) {
        // A refusal is returned as its message, so texts can be compared with the JSON path's.
        return e.what();
    }
}

// What the bridge makes of `text`, as the plugin reads the argument `bytes` of from_bytes.
std::string outcome(const std::string& text) {
    // "k" is the key the bridge expects; a call with any other key is refused as not from the
    // command bridge.
    auto read = read_call_text(text, "k");
    if (auto* refusal = std::get_if<std::string>(&read))
        return "refused: " + *refusal;
    const CallText& c = std::get<CallText>(read);
    // A top-level "bytes" list becomes a body instead of arguments and is reported by its length.
    if (const auto* body = std::get_if<std::vector<std::uint8_t>>(&c.payload))
        return "body of " + std::to_string(body->size());
    return bytes_read(c.payload, c.command, "bytes");
}

// The same arguments read through the plain JSON value, as every call was read before the
// bridge took byte lists straight.
std::string outcome_through_json(const std::string& text) {
    const nlohmann::json parsed = ostrel::input::parse_json(text);
    // The args go through the plain JSON value, which is what the bridge's straight reading must
    // match.
    return bytes_read(Payload(parsed["args"]), parsed["command"], "bytes");
}

std::string noise(std::size_t size) {
    std::string list = "[";
    // A fixed seed of 7 makes every run build the same list.
    std::uint32_t state = 7;
    for (std::size_t i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        // The top 8 bits of the 32-bit state, so every value lies in 0 to 255 and the list is
        // always readable as bytes.
        list += (i ? "," : "") + std::to_string(state >> 24);
    }
    return list + "]";
}

}  // namespace

TEST(CallTextTest, AByteListReadsAsTheSameBytesOrTheSameRefusalAsThroughJson) {
    const std::string from_bytes = "plugin:image|from_bytes";
    const std::string bad = "invalid args `bytes` for command `plugin:image|from_bytes`: ";
    struct Case {
        const char* name;
        std::string list;
        std::string expected;
    };
    const Case cases[] = {
        {"bytes", "[0,1,255]", "bytes:0,1,255,"},
        {"whitespace everywhere", "[ 0 ,\n1,\t255\r ]", "bytes:0,1,255,"},
        {"empty", "[]", "bytes:"},
        {"over 255", "[1,256]", bad + "expected an array of bytes, found 256"},
        {"over 255 first", "[1000,1]", bad + "expected an array of bytes, found 1000"},
        {"negative", "[1,-1]", bad + "expected an array of bytes, found -1"},
        {"minus zero", "[-0]", "bytes:0,"},
        {"a fraction", "[1,1.5]", bad + "expected an array of bytes, found 1.5"},
        {"a whole number written as a fraction", "[1,2.0,3e0]", "bytes:1,2,3,"},
        {"a string", R"([1,"2"])", bad + R"(expected an array of bytes, found "2")"},
        {"nested", "[1,[2]]", bad + "expected an array of bytes, found [2]"},
        {"an object", R"([1,{"a":2}])", bad + R"(expected an array of bytes, found {"a":2})"},
        {"true", "[true]", bad + "expected an array of bytes, found true"},
        {"null after bytes", "[5,6,null]", bad + "expected an array of bytes, found null"},
        {"not a list", "7", bad + "expected an array of bytes, got integer"},
        {"huge number", "[1,99999999999999999999999]",
         bad + "expected an array of bytes, found 9.999999999999999e+22"},
    };
    // Each as it is, and after 40 bytes of 200 (long enough for the bridge to read it
    // straight), and with 70 spaces before its end.
    std::string filler;
    // 40 entries of "200," make a prefix long enough for the bridge to read the list straight.
    for (int i = 0; i < 40; ++i)
        filler += "200,";
    const std::string& filler_bytes = filler;
    for (const Case& c : cases) {
        // Only the case "7" is not a list; it is used unchanged in every form.
        const bool list = c.list.front() == '[';
        // A case expects bytes exactly when its expected text starts with "bytes:".
        const bool ok = c.expected.rfind("bytes:", 0) == 0;
        const std::string padded_end =
            list ? c.list.substr(0, c.list.size() - 1) + std::string(70, ' ') + "]" : c.list;
        // For example, "[0,1,255]" becomes "[200,…,200,0,1,255]" expecting
        // "bytes:200,…,200,0,1,255,"; refusals keep their text because they quote only the bad
        // element. "[]" is left unchanged because the filler would leave a trailing comma.
        const std::pair<std::string, std::string> forms[] = {
            {c.list, c.expected},
            {list && c.list != "[]" ? "[" + filler + c.list.substr(1) : c.list,
             list && ok && c.list != "[]" ? "bytes:" + filler_bytes + c.expected.substr(6)
                                          : c.expected},
            {padded_end, c.expected},
        };
        for (const auto& [form, expected] : forms) {
            const std::string text = call(from_bytes, R"("args":{"bytes":)" + form + "}");
            EXPECT_EQ(outcome(text), expected) << c.name << ": " << form;
            EXPECT_EQ(outcome(text), outcome_through_json(text)) << c.name << ": " << form;
        }
    }
    // 1 << 20 = 1048576 numbers, behind another list argument that must not disturb the reading of
    // `bytes`.
    const std::string big = noise(1 << 20);
    const std::string text = call(from_bytes, R"("args":{"other":[1,2],"bytes":)" + big + "}");
    EXPECT_EQ(outcome(text), outcome_through_json(text));
    const std::string twice = call(from_bytes, R"("args":{"bytes":[1,2],"bytes":[3]})");
    // With a duplicate key the last value wins, as in the JSON reader.
    EXPECT_EQ(outcome(twice), "bytes:3,");
}

TEST(CallTextTest, ABodyAndTheCallItselfAreRefusedWithTheSameTexts) {
    const std::string unreadable = "refused: the call carries an unreadable byte body";
    const std::string not_ours = "refused: the call does not come from the command bridge";
    // 200 levels, beyond the 128 the reader allows.
    const std::string deep = std::string(200, '[') + std::string(200, ']');
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"a body", call("c", R"("bytes":[0, 255 ,7])"), "body of 3"},
        {"an empty body", call("c", R"("bytes":[])"), "body of 0"},
        {"a body over 255", call("c", R"("bytes":[1,256])"), unreadable},
        {"a negative in a body", call("c", R"("bytes":[-1])"), unreadable},
        {"minus zero in a body", call("c", R"("bytes":[-0])"), unreadable},
        {"a fraction in a body", call("c", R"("bytes":[1.0])"), unreadable},
        {"a list in a body", call("c", R"("bytes":[1,[2]])"), unreadable},
        {"a body not a list", call("c", R"("bytes":"AAEC")"), unreadable},
        {"a body nested too deep", call("c", R"("bytes":)" + deep),
         "refused: the call cannot be read: the JSON nests deeper than 128 levels"},
        {"another key", R"({"key":"x","command":"c","bytes":[1,256]})", not_ours},
        {"no command", R"({"key":"k","bytes":[1]})", not_ours},
        {"not an object", "[1,2]", not_ours},
        {"cut short", call("c", R"("bytes":[1,2)").substr(0, 30),
         "refused: the call cannot be read: [json.exception.parse_error.101] parse error at line "
         "1, column 31: syntax error while parsing object key - invalid string: missing closing "
         "quote; last read: '\"byte'; expected string literal"},
    };
    // Unlike the `bytes` argument, a body also refuses -0 and 1.0, as the cases above show.
    for (const Case& c : cases)
        EXPECT_EQ(outcome(c.text), c.expected) << c.name;

    // A fault right after a long byte list is told in the words the plain reader gives.
    for (const std::string& text : {call("c", R"("bytes":)" + noise(100) + " x"),
                                    call("c", R"("args":{"a":)" + noise(100) + "}\n,"),
                                    call("c", R"("args":{"a":[)" + noise(100) + "]]]")}) {
        // The expected text is built from parse_json's own exception; the ASSERT_NE makes sure
        // parse_json did refuse the text.
        std::string expected;
        try {
            ostrel::input::parse_json(text);
        } catch (const ostrel::input::JsonInputError& e) {
            expected = std::string("refused: the call cannot be read: ") + e.what();
        }
        ASSERT_NE(expected, "");
        EXPECT_EQ(outcome(text), expected);
    }
}

TEST(CallTextTest, OtherListsStayListsOfNumbers) {
    // Byte lists in an event's payload, nested in an argument and in another command's
    // argument of the same name reach their reader as the numbers they were.
    const std::string list = noise(100);
    // A list in an event payload, a list nested in the argument, and a `bytes` argument of another
    // command must all stay plain numbers.
    for (const auto& [command, args] :
         {std::pair{"plugin:event|emit", R"({"event":"e","payload":)" + list + "}"},
          std::pair{"plugin:image|from_bytes", R"({"bytes":[)" + list + "," + list + "]}"},
          std::pair{"plugin:menu|new", R"({"bytes":)" + list + ",\"b\":[" + list + "]}"}}) {
        const auto read = read_call_text(call(command, R"("args":)" + args), "k");
        ASSERT_TRUE(std::holds_alternative<CallText>(read)) << command;
        // Compared with a fresh parse of the same args, so no list was turned into binary.
        EXPECT_EQ(std::get<nlohmann::json>(std::get<CallText>(read).payload),
                  nlohmann::json::parse(args))
            << command;
    }
    // The image's pixels are a byte list too.
    const auto pixels =
        read_call_text(call("plugin:image|new", R"("args":{"rgba":)" + list + "}"), "k");
    ASSERT_TRUE(std::holds_alternative<CallText>(pixels));
    // The "rgba" list of image|new is read as binary.
    EXPECT_TRUE(std::get<nlohmann::json>(std::get<CallText>(pixels).payload)["rgba"].is_binary());
}

TEST(CallTextTest, TheLimitCountsTheCallToTheByte) {
    const std::string head = R"({"key":"k","command":"plugin:image|from_bytes","args":{"bytes":[)";
    const std::string tail = "]}}";
    // A list of 7s filling the call to the limit exactly, then one byte over it.
    std::string list;
    // Grows by ",7" only while two more characters fit, so afterwards the call is at most 1 byte
    // short of the limit.
    while (head.size() + list.size() + tail.size() + 2 <= kMaxCallBytes)
        list += list.empty() ? "7" : ",7";
    // Spaces make up that 0 or 1 byte, so the call is exactly kMaxCallBytes long.
    const std::size_t fill = kMaxCallBytes - head.size() - list.size() - tail.size();
    const std::string at_limit = head + std::string(fill, ' ') + list + tail;
    ASSERT_EQ(at_limit.size(), kMaxCallBytes);
    EXPECT_EQ(outcome(at_limit).substr(0, 8), "bytes:7,");
    // One leading space puts the call 1 byte over the limit, and it is refused with
    // call_size_refusal's text.
    EXPECT_EQ(outcome(" " + at_limit), "refused: " + call_size_refusal());
}
