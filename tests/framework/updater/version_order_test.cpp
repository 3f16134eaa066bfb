/*
 * Tests the semantic version parser and compare_versions: precedence of release and pre-release
 * parts, build metadata ignored, exact round-trips, rejection of malformed text, and numbers too
 * long for 64 bits compared by their digits.
 */
#include <gtest/gtest.h>

#include "framework/updater/version_order.h"

using namespace ostrel::framework;

// Each pair is compared both ways, so the ordering must be antisymmetric.
TEST(VersionOrderTest, RanksBySemanticVersionPrecedence) {
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    // 18446744073709551615 is 2^64 - 1, the largest value of a 64-bit unsigned integer.
    const Case cases[] = {
        {"0.7.1", "0.7.1", 0},
        {"0.7.2", "0.7.1", 1},
        {"0.8.0", "0.7.9", 1},
        {"1.0.0", "0.99.99", 1},
        {"0.10.0", "0.9.0", 1},  // numbers, not text
        {"0.7.1", "0.7.10", -1},
        {"1.0.0-alpha", "1.0.0", -1},  // a pre-release ranks below its release
        {"1.0.0-alpha", "1.0.0-alpha.1", -1},
        {"1.0.0-alpha.1", "1.0.0-alpha.beta", -1},  // numeric below alphanumeric
        {"1.0.0-alpha.beta", "1.0.0-beta", -1},
        {"1.0.0-beta.2", "1.0.0-beta.11", -1},
        {"1.0.0-beta.11", "1.0.0-rc.1", -1},
        {"1.0.0-rc.1", "1.0.0", -1},
        {"1.0.0+build.5", "1.0.0+build.7", 0},  // build metadata does not count
        {"1.0.0+build", "1.0.0", 0},
        {"0.7.1-rc.1", "0.7.0", 1},
        {"18446744073709551615.0.0", "18446744073709551614.9.9", 1},
    };
    for (const Case& c : cases) {
        auto a = SemanticVersion::parse(c.a);
        auto b = SemanticVersion::parse(c.b);
        ASSERT_TRUE(a && b) << c.a << " " << c.b;
        const int order = updater::compare_versions(*a, *b);
        // Only the sign of the result is compared, not its size.
        EXPECT_EQ((order > 0) - (order < 0), c.order) << c.a << " vs " << c.b;
        const int reverse = updater::compare_versions(*b, *a);
        EXPECT_EQ((reverse > 0) - (reverse < 0), -c.order) << c.b << " vs " << c.a;
    }
}

TEST(VersionOrderTest, ReadsExactlySemanticVersions) {
    // Valid texts must print back exactly, including build metadata and numbers wider than 64
    // bits.
    for (const char* text :
         {"999999999999999999999.0.0", "0.0.0-0", "1.0.0-0A.is.legal", "1.0.0-x-y.--.7",
          "1.0.0-rc.1+build.1-x", "1.0.0+001.0010", "1.0.0-alpha.0+sha.5114f85"})
        EXPECT_EQ(SemanticVersion::parse(text)->to_string(), text) << text;
    // Refused: empty identifiers, leading zeros in numeric parts, non-ASCII or underscore
    // characters, a second "+", a missing part or an extra part, and surrounding signs or spaces.
    for (const char* text : {"1.0.0-rc..1", "1.0.0-rc.01", "1.0.0-ü", "1.0.0-a+b+c", "1.0.0-.a",
                             "1.0.0-a.", "1.0.0+a..b", "1.0.0+ü", "1.0.0-a_b", "1.0.0-00", "1.0.0+",
                             "01.0.0", "1.0.0.0", "1.0", "+1.0.0", "1.0.0 ", "-1.0.0", "1.0.0-"})
        EXPECT_FALSE(SemanticVersion::parse(text)) << text;
}

// Numbers of more digits rank higher, whatever their leading digits, as in 99999999999999999999
// (20 digits) below 100000000000000000000 (21 digits).
TEST(VersionOrderTest, ComparesNumbersOfAnyLengthAsDigits) {
    struct Case {
        const char* a;
        const char* b;
    };
    // `a` ranks below `b` in each.
    const Case cases[] = {
        {"18446744073709551615.0.0", "999999999999999999999.0.0"},
        {"1.99999999999999999999.0", "1.100000000000000000000.0"},
        {"1.0.99999999999999999999", "1.0.100000000000000000000"},
        {"1.0.0-99999999999999999999", "1.0.0-100000000000000000000"},
    };
    for (const Case& c : cases) {
        auto a = SemanticVersion::parse(c.a);
        auto b = SemanticVersion::parse(c.b);
        ASSERT_TRUE(a && b) << c.a << " " << c.b;
        EXPECT_LT(updater::compare_versions(*a, *b), 0) << c.a << " vs " << c.b;
        EXPECT_GT(updater::compare_versions(*b, *a), 0) << c.b << " vs " << c.a;
    }
}
