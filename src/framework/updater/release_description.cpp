/*
 * Turns the update endpoint's JSON answer into a ReleaseDescription, checking each member in turn
 * and stopping at the first problem with a message from invalid. The body is parsed by
 * input::parse_ordered_json, whose JsonInputError becomes a failure. Then version must be text
 * that SemanticVersion::parse accepts, notes and pub_date may be missing or null, and platforms
 * must hold an object for the requested platform with a text url and a non-empty text signature.
 * The url must pass is_https_url, built on GLib's GUri parser. The parsed document is kept whole
 * in raw.
 */
#include "framework/updater/release_description.h"

#include <glib.h>

#include "input/json_input.h"

namespace ostrel::framework::updater {

namespace {

using Json = nlohmann::ordered_json;

// A member that may be absent or null, else must be text.
bool optional_text(const Json& object, const char* key, std::optional<std::string>& out) {
    const auto it = object.find(key);
    // Null is treated like absence, so out stays as it was.
    if (it == object.end() || it->is_null())
        return true;
    if (!it->is_string())
        return false;
    out = it->get<std::string>();
    return true;
}

Outcome<ReleaseDescription> invalid(const std::string& why) {
    return Outcome<ReleaseDescription>::failure("invalid release description: " + why);
}

}  // namespace

bool is_https_url(std::string_view url) {
    const std::string text(url);
    // GUri needs a NUL-terminated string, hence the copy; text it cannot parse as an absolute URI
    // gives null.
    GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (!uri)
        return false;
    const char* host = g_uri_get_host(uri);
    const bool ok = g_ascii_strcasecmp(g_uri_get_scheme(uri), "https") == 0 && host && *host;
    g_uri_unref(uri);
    return ok;
}

Outcome<ReleaseDescription> read_release_description(std::string_view body,
                                                     std::string_view platform) {
    // Under the depth limit, so that the copy and print of `raw` stay shallow.
    Json json;
    try {
        json = input::parse_ordered_json(body);
    } catch (const input::JsonInputError& e) {
        return invalid(std::string("cannot be read: ") + e.what());
    }
    // Arrays and scalars at the top level are refused.
    if (!json.is_object())
        return invalid("not a JSON object");
    ReleaseDescription out;
    const auto version = json.find("version");
    if (version == json.end() || !version->is_string())
        return invalid("`version` is missing or not text");
    out.version_text = version->get<std::string>();
    auto parsed = SemanticVersion::parse(out.version_text);
    if (!parsed)
        return invalid("`version` " + out.version_text + " is not a semantic version");
    out.version = *parsed;
    if (!optional_text(json, "notes", out.notes))
        return invalid("`notes` is not text");
    if (!optional_text(json, "pub_date", out.pub_date))
        return invalid("`pub_date` is not text");

    const auto platforms = json.find("platforms");
    if (platforms == json.end() || !platforms->is_object())
        return invalid("`platforms` is missing or not an object");
    // The platform key must match exactly, e.g. "linux-x86_64".
    const auto entry = platforms->find(std::string(platform));
    if (entry == platforms->end() || !entry->is_object())
        return invalid("no entry for the platform " + std::string(platform));
    const auto url = entry->find("url");
    const auto signature = entry->find("signature");
    if (url == entry->end() || !url->is_string())
        return invalid("the platform entry has no `url`");
    // An empty signature is refused here; its Base64 content is read elsewhere.
    if (signature == entry->end() || !signature->is_string() ||
        signature->get<std::string>().empty())
        return invalid("the platform entry has no `signature`");
    out.url = url->get<std::string>();
    // Checked after url is stored so the message can quote it.
    if (!is_https_url(out.url))
        return invalid("the package address is not https: " + out.url);
    out.signature = signature->get<std::string>();
    // Moved last: moving invalidates the iterators used above, and every field is already copied
    // out.
    out.raw = std::move(json);
    return out;
}

}  // namespace ostrel::framework::updater
