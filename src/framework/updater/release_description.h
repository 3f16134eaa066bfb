#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "framework/app_context.h"
#include "framework/updater/outcome.h"

namespace ostrel::framework::updater {

// The platform entry this build asks for in a release description.
inline constexpr const char* kPlatformKey = "linux-x86_64";

// What the update endpoint offers: `{version, notes, pub_date, platforms: {<platform>:
// {url, signature}}}`.
struct ReleaseDescription {
    SemanticVersion version;
    std::string version_text;  // as the endpoint wrote it
    std::optional<std::string> notes;
    std::optional<std::string> pub_date;
    std::string url;             // the package, always https
    std::string signature;       // Base64 of a minisign signature file
    nlohmann::ordered_json raw;  // the whole description as received, nested at most
                                 // input::kMaxJsonDepth deep
};

// Reads the endpoint's answer; a malformed or too deeply nested description, a missing
// platform entry or a package address that is not https is an error naming what is wrong.
Outcome<ReleaseDescription> read_release_description(std::string_view body,
                                                     std::string_view platform = kPlatformKey);

// True for an absolute https address with a host.
bool is_https_url(std::string_view url);

}  // namespace ostrel::framework::updater
