#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::framework {

// One embedded file: its path under the page's origin and its bytes as the page receives them.
// Stored uncompressed: served straight from the executable, nothing is decoded or copied.
struct AssetEntry {
    std::string_view path;
    const unsigned char* data;
    std::size_t size;

    std::string_view bytes() const { return {reinterpret_cast<const char*>(data), size}; }
};

// A content-security-policy source expression for an inline script of one HTML page.
struct InlineScriptDigest {
    std::string_view page;
    std::string_view digest;
};

// What the build embeds: the files, the digests of the script files and of inline scripts.
struct EmbeddedAssets {
    std::span<const AssetEntry> entries;
    std::span<const std::string_view> script_digests;
    std::span<const InlineScriptDigest> inline_digests;
};

// The set generated from the front-end build output (see src/framework/CMakeLists.txt).
const EmbeddedAssets& embedded_assets();

// Read-only lookup over an embedded set.
class AssetSet {
  public:
    explicit AssetSet(const EmbeddedAssets& embedded);

    const AssetEntry* find(std::string_view path) const;
    std::vector<std::string_view> paths() const;
    // The bytes of the file at exactly `path`.
    std::optional<std::string_view> get(std::string_view path) const;
    std::span<const std::string_view> script_digests() const { return embedded_.script_digests; }
    std::vector<std::string_view> inline_digests(std::string_view page) const;

  private:
    const EmbeddedAssets& embedded_;
    std::map<std::string_view, const AssetEntry*, std::less<>> by_path_;
};

// A file as the page receives it.
struct ServedAsset {
    std::string path;        // the entry that answered
    std::string_view bytes;  // the embedded bytes themselves, alive as long as the program
    std::string content_type;
    std::optional<std::string> content_security_policy;  // on HTML only
};

// Answers a request path: the path, then with ".html", then with "/index.html", then the
// page index.html itself. Absent only when the set has no index.html.
std::optional<ServedAsset> serve_asset(const AssetSet& assets, std::string_view path,
                                       std::string_view csp);

std::string content_type_for(std::string_view path);

// `csp` with `digests` appended to its script-src directive.
std::string csp_with_digests(std::string_view csp, const std::vector<std::string_view>& digests);

}  // namespace ostrel::framework
