/*
 * Tests the embedded asset set: which stored path answers a request, the content type taken from
 * the extension, and the Content-Security-Policy that HTML pages get with script digests added.
 * SmallSet builds an EmbeddedAssets from in-memory files and fixed digests. The last test reads
 * the build's real set and checks that its script digests equal the SHA-256 of each embedded .js
 * file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/assets.h"
#include "framework/script_digest.h"

using namespace ostrel::framework;

namespace {

// The base policy; serve_asset adds script digests to its script-src for HTML only.
constexpr const char* kCsp =
    "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; "
    "script-src 'self'";

// A small set laid out the way the build writes it.
class SmallSet {
  public:
    // entries_ point into the strings of files_, which the object keeps for as long as those
    // entries exist.
    explicit SmallSet(std::vector<std::pair<std::string, std::string>> files)
        : files_(std::move(files)) {
        for (const auto& [path, bytes] : files_)
            entries_.push_back(
                {path, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()});
        // Set in the body because it refers to entries_, which is only filled by the loop above.
        embedded_ = {entries_, digests_, inline_};
    }
    EmbeddedAssets& embedded() { return embedded_; }
    std::vector<std::string_view> digests_ = {"'sha256-AAA='", "'sha256-BBB='"};
    // Pairs one page with the digest of its inline script; only that page's policy gets the
    // digest.
    std::vector<InlineScriptDigest> inline_ = {{"/inline.html", "'sha256-III='"}};

  private:
    std::vector<std::pair<std::string, std::string>> files_;
    std::vector<AssetEntry> entries_;
    EmbeddedAssets embedded_;
};

}  // namespace

TEST(AssetsTest, LookupOrderFallsBackToTheIndexPage) {
    SmallSet small({{"/index.html", "<p>index</p>"},
                    {"/about.html", "<p>about</p>"},
                    {"/docs/index.html", "<p>docs</p>"},
                    {"/docs", "plain docs file"},
                    {"/icon.svg", std::string(3630, 'x')}});
    AssetSet set(small.embedded());
    struct Case {
        const char* asked;
        const char* answered;
    };
    // An exact file wins ("/docs" is the plain file even though "/docs/index.html" exists),
    // ".html" is tried next ("/about"), and a trailing slash or any unknown path falls back to the
    // root "/index.html".
    const Case cases[] = {
        {"/icon.svg", "/icon.svg"},
        {"/about", "/about.html"},
        {"/docs", "/docs"},
        {"/docs/", "/index.html"},
        {"/no/such/icon.png", "/index.html"},
        {"/", "/index.html"},
    };
    for (const Case& c : cases) {
        auto served = serve_asset(set, c.asked, kCsp);
        ASSERT_TRUE(served) << c.asked;
        EXPECT_EQ(served->path, c.answered) << c.asked;
        // The served bytes must be the stored bytes of the path that answered.
        EXPECT_EQ(served->bytes, *set.get(c.answered)) << c.asked;
    }
    EXPECT_EQ(serve_asset(set, "/icon.svg", kCsp)->bytes.size(), 3630u);
    EXPECT_EQ(serve_asset(set, "/icon.svg", kCsp)->content_type, "image/svg+xml");
}

TEST(AssetsTest, HtmlCarriesThePolicyWithTheScriptDigests) {
    SmallSet small({{"/index.html", "<p>index</p>"},
                    {"/inline.html", "<script>1</script>"},
                    {"/app.js", "1"}});
    AssetSet set(small.embedded());
    auto page = serve_asset(set, "/index.html", kCsp);
    EXPECT_EQ(page->content_type, "text/html");
    EXPECT_EQ(page->content_security_policy,
              "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; "
              "script-src 'self' 'sha256-AAA=' 'sha256-BBB='");
    // The shared digests come first and the page's inline digest last.
    EXPECT_EQ(serve_asset(set, "/inline.html", kCsp)->content_security_policy,
              "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; "
              "script-src 'self' 'sha256-AAA=' 'sha256-BBB=' 'sha256-III='");
    auto script = serve_asset(set, "/app.js", kCsp);
    EXPECT_EQ(script->content_type, "text/javascript");
    // A script gets no policy at all.
    EXPECT_FALSE(script->content_security_policy);
}

TEST(AssetsTest, ContentTypesFollowTheExtension) {
    EXPECT_EQ(content_type_for("/a/b.css"), "text/css");
    EXPECT_EQ(content_type_for("/x.png"), "image/png");
    EXPECT_EQ(content_type_for("/x.woff2"), "font/woff2");
    EXPECT_EQ(content_type_for("/x.json"), "application/json");
    EXPECT_EQ(content_type_for("/noextension"), "application/octet-stream");
}

TEST(AssetsTest, TheEmbeddedUiServesItsPageAndMatchingScriptDigests) {
    // The build's real embedded set, not a SmallSet.
    AssetSet set(embedded_assets());
    auto page = set.get("/index.html");
    ASSERT_TRUE(page) << "the build embeds the UI's index.html";
    EXPECT_NE(page->find("<div id=\"root\">"), std::string::npos);

    std::vector<std::string> expected;
    for (std::string_view path : set.paths())
        if (path.ends_with(".js"))
            expected.push_back(sha256_source(*set.get(path)));
    ASSERT_FALSE(expected.empty());
    std::vector<std::string> embedded(set.script_digests().begin(), set.script_digests().end());
    // Both sorted, so only the set of digests is compared, not its order.
    std::sort(expected.begin(), expected.end());
    std::sort(embedded.begin(), embedded.end());
    EXPECT_EQ(embedded, expected);
    for (const std::string& digest : embedded)
        EXPECT_EQ(digest.size(), 53u);
}
