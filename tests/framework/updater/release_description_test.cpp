/*
 * Tests read_release_description, which turns a JSON release description into either the fields
 * the updater needs from the linux-x86_64 entry or an error text. A good description must come
 * back with its fields and with the whole parsed JSON in `raw`, in the key order it arrived in.
 * Notes and date may be absent or null. Nesting is accepted up to 128 levels, the description
 * object counting as the first. A table of bad bodies checks that each refusal carries the prefix
 * "invalid release description: " and names its cause.
 */
#include <gtest/gtest.h>

#include "framework/updater/release_description.h"

using namespace ostrel::framework::updater;

namespace {

// Two platform entries, the Linux one listed second, so the test shows the reader picks its entry
// by name and leaves the other in `raw`.
const char* kGood = R"({
  "version": "0.8.0",
  "notes": "Faster history\n- fixed things",
  "pub_date": "2026-12-01T10:00:00Z",
  "platforms": {
    "windows-x86_64": {"url": "https://example.org/ostrel.msi", "signature": "c2ln"},
    "linux-x86_64": {"url": "https://example.org/ostrel-0.8.0.tar.gz", "signature": "dW50cnVzdGVk"}
  }
})";

}  // namespace

TEST(ReleaseDescriptionTest, ReadsTheLinuxEntryAndKeepsTheWholeDescription) {
    auto release = read_release_description(kGood);
    ASSERT_TRUE(release) << release.error();
    EXPECT_EQ(release->version_text, "0.8.0");
    EXPECT_EQ(release->version.minor, "8");
    EXPECT_EQ(release->notes, "Faster history\n- fixed things");
    EXPECT_EQ(release->pub_date, "2026-12-01T10:00:00Z");
    // The url and signature come from the linux-x86_64 entry, not from the windows entry that
    // precedes it.
    EXPECT_EQ(release->url, "https://example.org/ostrel-0.8.0.tar.gz");
    EXPECT_EQ(release->signature, "dW50cnVzdGVk");
    // Alphabetical order would put "notes" first, so a first key of "version" shows that `raw`
    // keeps the received order.
    EXPECT_EQ(release->raw.begin().key(), "version");  // as received, in its order
    EXPECT_TRUE(release->raw["platforms"].contains("windows-x86_64"));
}

TEST(ReleaseDescriptionTest, NotesAndDateMayBeAbsentOrNull) {
    const std::string entry =
        R"("platforms": {"linux-x86_64": {"url": "https://h/p.tar.gz", "signature": "s"}})";
    // Two passes: the first leaves both members out, the second sets them to null. In both, the
    // optional fields must come back empty. `extra` ends with a comma so the concatenated text
    // stays valid JSON.
    for (const std::string& extra :
         {std::string(), std::string(R"("notes": null, "pub_date": null,)")}) {
        auto release = read_release_description(R"({"version": "1.0.0",)" + extra + entry + "}");
        ASSERT_TRUE(release) << release.error();
        EXPECT_FALSE(release->notes);
        EXPECT_FALSE(release->pub_date);
    }
}

TEST(ReleaseDescriptionTest, KeepsADescriptionNestedUpToTheLimit) {
    std::string value = "1";
    // 127 wraps give "1" inside 127 brackets; the description object holding "extra" makes 128
    // levels, exactly the limit.
    for (int i = 1; i < 128; ++i)  // the description itself is the first level
        value = "[" + value + "]";
    auto release = read_release_description(
        R"({"version": "1.0.0", "extra": )" + value +
        R"(, "platforms": {"linux-x86_64": {"url": "https://h/p.tar.gz", "signature": "s"}}})");
    ASSERT_TRUE(release) << release.error();
    // The built text has no spaces, so the compact dump must match it character for character.
    EXPECT_EQ(release->raw["extra"].dump(), value);
}

TEST(ReleaseDescriptionTest, RefusesWhatItCannotUse) {
    struct Case {
        std::string body;
        std::string error_part;
    };
    const std::string platforms =
        R"("platforms": {"linux-x86_64": {"url": "https://h/p.tar.gz", "signature": "s"}})";
    // Puts the given object in place of the linux-x86_64 entry, so each case changes only the url
    // or the signature.
    auto with_entry = [](const std::string& entry) {
        return R"({"version": "1.0.0", "platforms": {"linux-x86_64": )" + entry + "}}";
    };
    // Nested `depth` deep in a member the reader does not use.
    auto nested = [&](std::size_t depth, const char* open, const char* close) {
        std::string value;
        for (std::size_t i = 0; i < depth; ++i)
            value += open;
        for (std::size_t i = 0; i < depth; ++i)
            value += close;
        // The deep value precedes `platforms`, so the expected message names the depth, not a
        // missing field.
        return R"({"version": "1.0.0", "extra": )" + value + ", " + platforms + "}";
    };
    // nested(129) is one level past the limit once the outer object is counted; the 60000-level
    // cases use both arrays and objects. The "\xff" byte makes the notes invalid UTF-8, and 1e999
    // is outside double range; both are expected as unreadable. An empty signature counts as none,
    // and a url with no host is refused as not https.
    const Case cases[] = {
        {"", "cannot be read"},
        {"[1, 2]", "not a JSON object"},
        {"<html>502</html>", "cannot be read"},
        {R"({"version": "1.0.0", )", "cannot be read"},
        {R"({"version": "1.0.0", "notes": ")" + std::string("\xff") + R"(", )" + platforms + "}",
         "cannot be read"},
        {R"({"version": "1.0.0", "size": 1e999, )" + platforms + "}", "cannot be read"},
        {nested(129, "[", "]"), "nests deeper than 128 levels"},
        {nested(60000, "[", "]"), "nests deeper than 128 levels"},
        {nested(60000, R"({"a":)", "}"), "nests deeper than 128 levels"},
        {"{" + platforms + "}", "`version` is missing"},
        {R"({"version": 1, )" + platforms + "}", "`version` is missing or not text"},
        {R"({"version": "v1.0", )" + platforms + "}", "v1.0 is not a semantic version"},
        {R"({"version": "1.0.0", "notes": 5, )" + platforms + "}", "`notes` is not text"},
        {R"({"version": "1.0.0", "pub_date": [], )" + platforms + "}", "`pub_date` is not text"},
        {R"({"version": "1.0.0"})", "`platforms` is missing"},
        {R"({"version": "1.0.0", "platforms": {"darwin-aarch64": {}}})",
         "no entry for the platform linux-x86_64"},
        {with_entry(R"({"signature": "s"})"), "has no `url`"},
        {with_entry(R"({"url": "https://h/p"})"), "has no `signature`"},
        {with_entry(R"({"url": "https://h/p", "signature": ""})"), "has no `signature`"},
        {with_entry(R"({"url": "http://h/p.tar.gz", "signature": "s"})"),
         "not https: http://h/p.tar.gz"},
        {with_entry(R"({"url": "file:///tmp/p.tar.gz", "signature": "s"})"), "not https"},
        {with_entry(R"({"url": "https:///p.tar.gz", "signature": "s"})"), "not https"},
        {with_entry(R"({"url": "p.tar.gz", "signature": "s"})"), "not https"},
    };
    for (const Case& c : cases) {
        auto release = read_release_description(c.body);
        ASSERT_FALSE(release) << c.body;
        // Both checks are substring searches, so a message may say more than the case's part.
        EXPECT_NE(release.error().find("invalid release description: "), std::string::npos);
        EXPECT_NE(release.error().find(c.error_part), std::string::npos)
            << c.body << " -> " << release.error();
    }
}
