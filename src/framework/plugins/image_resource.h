#pragma once

#include <optional>
#include <string_view>

#include "framework/resources/resource_table.h"
#include "framework/rgba_image.h"

namespace ostrel::framework {

class App;
class PluginArgs;

// An image made by the page, held by resource id.
struct ImageResource : Resource {
    explicit ImageResource(RgbaImage pixels) : image(std::move(pixels)) {}
    RgbaImage image;
};

// The image whose resource id is under `key`; absent when the value is null or left out.
std::optional<RgbaImage> image_arg(App& app, const PluginArgs& args, std::string_view key);

}  // namespace ostrel::framework
