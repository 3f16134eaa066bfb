#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/assets.h"
#include "framework/capabilities.h"
#include "framework/rgba_image.h"

namespace ostrel::framework {

struct WindowConfig {
    std::string label;
    std::string url;  // page of the embedded set
    std::string title;
    int width = 0;
    int height = 0;
    int min_width = 0;
    int min_height = 0;
};

// Major, minor and patch are kept as their digits: the numbers may be of any length.
struct SemanticVersion {
    std::string major = "0", minor = "0", patch = "0";
    std::string pre_release, build;
    std::string to_string() const;
    static std::optional<SemanticVersion> parse(std::string_view text);
};

struct PackageInfo {
    std::string name;
    SemanticVersion version;
    std::string authors;
    std::string description;
    std::string crate_name;  // the short package name
};

// Everything the application is built from; read-only once built.
struct AppContext {
    std::string product_name;
    std::string version;
    std::string identifier;
    std::vector<WindowConfig> windows;
    std::string content_security_policy;
    std::string dev_url;
    std::string frontend_dist;
    std::vector<std::string> bundle_icons;
    nlohmann::ordered_json plugin_config;  // plugin name -> its section
    std::optional<RgbaImage> default_window_icon;
    PackageInfo package;
    std::span<const AllowedCommand> allowed_commands;
    std::span<const PluginScope> plugin_scopes;
    AssetSet assets;
};

}  // namespace ostrel::framework
