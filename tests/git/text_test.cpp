/*
 * Table tests for the text helpers: lossy UTF-8 decoding, trimming by Unicode white space, and
 * line splitting.
 */
#include "git/text.h"

#include <gtest/gtest.h>

using namespace ostrel::git;

TEST(TextTest, DecodeLossyReplacesEachInvalidSequence) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"日本語", "日本語"},
        {"a\xff"
         "b",
         "a\uFFFD"
         "b"},
        {"\xe6\x97", "\uFFFD"},                  // truncated 3-byte sequence: one replacement
        {"\xc0\xaf", "\uFFFD\uFFFD"},            // overlong: two
        {"\xed\xa0\x80", "\uFFFD\uFFFD\uFFFD"},  // surrogate: three
        {"\xf4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},
    };
    // Each input is printed on failure, so a broken case can be told apart from the others.
    for (const auto& [in, out] : cases)
        EXPECT_EQ(decode_lossy(in), out) << in;
}

TEST(TextTest, TrimUsesUnicodeWhiteSpace) {
    EXPECT_EQ(trim(" \t\r\n\v\fabc \n"), "abc");
    EXPECT_EQ(trim("\u3000\u00a0\u2028x y\u205f\u0085"), "x y");
    EXPECT_EQ(trim("\u200bx"), "\u200bx");  // zero-width space is not white space
    EXPECT_EQ(trim(" \n "), "");
    EXPECT_EQ(trim_end(" M file.txt\n"), " M file.txt");
}

TEST(TextTest, SplitLinesDropsCarriageReturnsBeforeLineFeeds) {
    EXPECT_EQ(split_lines("a\r\nb\n\nc"), (std::vector<std::string>{"a", "b", "", "c"}));
    // A lone CR stays inside its line: only a CR directly before an LF is dropped. A final LF adds
    // no empty line.
    EXPECT_EQ(split_lines("a\rb\n"), (std::vector<std::string>{"a\rb"}));
    EXPECT_TRUE(split_lines("").empty());
}
