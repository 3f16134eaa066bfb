/*
 * Tests how a second start's folder and arguments are handed over. encode_hand_over writes the
 * folder and then each argument after a NUL, with non-UTF-8 bytes replaced. decode_hand_over reads
 * id 1543 as that NUL form and id 1542 as a pipe-separated form cut at the first NUL. Any other id
 * gives no value.
 */
#include "framework/hand_over.h"

#include <gtest/gtest.h>

namespace ostrel::framework {
namespace {

using namespace std::string_literals;

TEST(HandOverTest, EncodesFolderThenEachArgumentAfterANul) {
    // A trailing empty argument still adds its separator, so the text ends in a NUL.
    EXPECT_EQ(encode_hand_over({"/home/a", {"/usr/bin/ostrel", "--x", ""}}),
              "/home/a\0/usr/bin/ostrel\0--x\0"s);
    // With no arguments the folder stands alone, with no NUL after it.
    EXPECT_EQ(encode_hand_over({"/f", {}}), "/f");
    // Bytes that are not UTF-8 travel as replacement characters.
    EXPECT_EQ(encode_hand_over({"/f\xff", {"a\xc3"}}), "/f\xEF\xBF\xBD\0a\xEF\xBF\xBD"s);
}

TEST(HandOverTest, DecodesBothDataIdsAndIgnoresOthers) {
    struct Case {
        std::uint32_t id;
        std::string data;
        std::string folder;
        std::vector<std::string> arguments;
    };
    // For 1542, pipes split the fields and everything after the first NUL is ignored.
    const Case cases[] = {
        {1543, "/home/a\0/usr/bin/ostrel\0--x\0"s, "/home/a", {"/usr/bin/ostrel", "--x", ""}},
        {1543, "", "", {}},
        {1543, "/f\xff\0\xe3"s, "/f\xEF\xBF\xBD", {"\xEF\xBF\xBD"}},
        {1542,
         "/home/a|/usr/bin/ostrel|--x\0ignored|after"s,
         "/home/a",
         {"/usr/bin/ostrel", "--x"}},
        {1542, "/only", "/only", {}},
    };
    for (const Case& c : cases) {
        const auto start = decode_hand_over(c.id, c.data);
        ASSERT_TRUE(start.has_value()) << c.id << " " << c.data;
        EXPECT_EQ(start->folder, c.folder);
        EXPECT_EQ(start->arguments, c.arguments);
    }
    // No data and no buffer behind it (a null pointer): an empty start, like empty data.
    for (std::uint32_t id : {kHandOverDataId, kPipeHandOverDataId}) {
        const auto start = decode_hand_over(id, std::string_view());
        ASSERT_TRUE(start.has_value()) << id;
        EXPECT_EQ(start->folder, "");
        EXPECT_TRUE(start->arguments.empty());
    }
    // Ids 1544 and 0 are not understood, so nothing is decoded.
    EXPECT_FALSE(decode_hand_over(1544, "/f\0a"s).has_value());
    EXPECT_FALSE(decode_hand_over(0, "").has_value());
}

TEST(HandOverTest, RoundTrip) {
    // Non-ASCII text and a pipe inside an argument must come back unchanged.
    const SecondStart start{"/wörk", {"/usr/bin/ostrel", "a|b", "日本語"}};
    const auto back = decode_hand_over(kHandOverDataId, encode_hand_over(start));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->folder, start.folder);
    EXPECT_EQ(back->arguments, start.arguments);
}

}  // namespace
}  // namespace ostrel::framework
