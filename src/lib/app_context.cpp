/*
 * Assembles the framework's application context from fixed manifest and identity constants, the
 * embedded UI assets and the window icon. The package version is checked once here, as a semantic
 * version.
 */
#include "lib/app_context.h"

#include "app_identity.h"
#include "framework/fatal.h"

namespace ostrel::lib {

namespace {

// Goes through framework::fatal when the manifest version does not parse, instead of carrying on
// with an unusable version.
framework::SemanticVersion parsed_version() {
    auto version = framework::SemanticVersion::parse(identity::kVersion);
    if (!version)
        framework::fatal(std::string("the manifest version is not a semantic version: ") +
                         identity::kVersion);
    return *version;
}

}  // namespace

framework::AppContext build_app_context(const framework::EmbeddedAssets& assets) {
    framework::WindowConfig main_window{manifest::kWindowLabel,    manifest::kWindowUrl,
                                        manifest::kWindowTitle,    manifest::kWindowWidth,
                                        manifest::kWindowHeight,   manifest::kWindowMinWidth,
                                        manifest::kWindowMinHeight};
    // Designated initializers must follow the order in which AppContext declares its fields.
    // plugin_config parses constant text with the library's throwing parser.
    return framework::AppContext{
        .product_name = identity::kProductName,
        .version = identity::kVersion,
        .identifier = identity::kIdentifier,
        .windows = {main_window},
        .content_security_policy = manifest::kContentSecurityPolicy,
        .dev_url = manifest::kDevUrl,
        .frontend_dist = manifest::kFrontendDist,
        .bundle_icons = {std::begin(manifest::kBundleIcons), std::end(manifest::kBundleIcons)},
        .plugin_config = nlohmann::ordered_json::parse(manifest::kPluginConfigJson),
        .default_window_icon = framework::decode_png(window_icon_png()),
        .package = {identity::kProductName, parsed_version(), identity::kAuthors,
                    identity::kDescription, identity::kPackageName},
        .allowed_commands = framework::allowed_commands(),
        .plugin_scopes = framework::plugin_scopes(),
        .assets = framework::AssetSet(assets),
    };
}

}  // namespace ostrel::lib
