/*
 * Looks up the embedded front-end files and turns a request path into a served file. AssetSet
 * indexes the embedded entries by path in a map of views into the embedded data, so the embedded
 * set must outlive it. serve_asset resolves the path with fallbacks, picks the content type from
 * the answering entry's extension and, for HTML, builds the policy by adding the script file
 * digests and that page's inline-script digests to script-src.
 */
#include "framework/assets.h"

#include <array>
#include <utility>

namespace ostrel::framework {

AssetSet::AssetSet(const EmbeddedAssets& embedded) : embedded_(embedded) {
    // With duplicate paths, emplace keeps the first entry and ignores later ones.
    for (const AssetEntry& entry : embedded.entries)
        by_path_.emplace(entry.path, &entry);
}

const AssetEntry* AssetSet::find(std::string_view path) const {
    auto it = by_path_.find(path);
    return it == by_path_.end() ? nullptr : it->second;
}

std::vector<std::string_view> AssetSet::paths() const {
    std::vector<std::string_view> out;
    // Paths come out in the map's sorted order, not in embedding order.
    for (const auto& [path, entry] : by_path_)
        out.push_back(path);
    return out;
}

std::optional<std::string_view> AssetSet::get(std::string_view path) const {
    const AssetEntry* entry = find(path);
    if (!entry)
        return std::nullopt;
    return entry->bytes();
}

std::vector<std::string_view> AssetSet::inline_digests(std::string_view page) const {
    std::vector<std::string_view> out;
    // Linear scan; `page` must equal the entry path exactly, for example "/index.html", not the
    // request path.
    for (const InlineScriptDigest& d : embedded_.inline_digests)
        if (d.page == page)
            out.push_back(d.digest);
    return out;
}

namespace {

bool ends_with(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

const AssetEntry* resolve(const AssetSet& assets, std::string_view path) {
    const std::string asked(path);
    // Example: "/about" tries "/about", "/about.html" and "/about/index.html", and if none exist
    // is answered by "/index.html".
    for (const std::string& candidate : {asked, asked + ".html", asked + "/index.html"})
        if (const AssetEntry* entry = assets.find(candidate))
            return entry;
    return assets.find("/index.html");
}

}  // namespace

std::optional<ServedAsset> serve_asset(const AssetSet& assets, std::string_view path,
                                       std::string_view csp) {
    const AssetEntry* entry = resolve(assets, path);
    if (!entry)
        return std::nullopt;
    // The content type comes from the answering entry's path, so "/about" served by "/about.html"
    // is text/html.
    ServedAsset served{std::string(entry->path), entry->bytes(), content_type_for(entry->path),
                       std::nullopt};
    // Only HTML gets a policy; every other file has none.
    if (ends_with(entry->path, ".html")) {
        // Script file digests come first, followed by the inline digests of this page only.
        std::vector<std::string_view> digests(assets.script_digests().begin(),
                                              assets.script_digests().end());
        for (std::string_view d : assets.inline_digests(entry->path))
            digests.push_back(d);
        served.content_security_policy = csp_with_digests(csp, digests);
    }
    return served;
}

std::string content_type_for(std::string_view path) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kTypes{{
        {".html", "text/html"},
        {".js", "text/javascript"},
        {".mjs", "text/javascript"},
        {".css", "text/css"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},
        {".webp", "image/webp"},
        {".ico", "image/x-icon"},
        {".json", "application/json"},
        {".woff", "font/woff"},
        {".woff2", "font/woff2"},
        {".wasm", "application/wasm"},
        {".txt", "text/plain"},
    }};
    // The first matching suffix in table order wins, and matching is case-sensitive, so "logo.PNG"
    // gets application/octet-stream.
    for (const auto& [extension, type] : kTypes)
        if (ends_with(path, extension))
            return std::string(type);
    return "application/octet-stream";
}

std::string csp_with_digests(std::string_view csp, const std::vector<std::string_view>& digests) {
    std::string out;
    std::size_t start = 0;
    // Splits on ';', keeping each directive's spacing and every separator. With csp "default-src
    // 'self'; script-src 'self'" and digest "'d'", the second piece " script-src 'self'" matches
    // after its leading space and the result is "default-src 'self'; script-src 'self' 'd'". A
    // trailing ';' yields a last empty piece, so it is kept. Empty csp gives "".
    while (start <= csp.size()) {
        std::size_t end = csp.find(';', start);
        if (end == std::string_view::npos)
            end = csp.size();
        std::string directive(csp.substr(start, end - start));
        std::size_t name_start = directive.find_first_not_of(' ');
        // The trailing space in "script-src " excludes "script-src-elem" and a bare "script-src"
        // with no sources, which are left unchanged.
        if (name_start != std::string::npos &&
            directive.compare(name_start, 11, "script-src ") == 0)
            for (std::string_view digest : digests)
                directive.append(" ").append(digest);
        out += directive;
        if (end == csp.size())
            break;
        out += ';';
        start = end + 1;
    }
    return out;
}

}  // namespace ostrel::framework
