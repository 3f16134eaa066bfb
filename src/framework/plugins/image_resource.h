#pragma once

#include <memory>
#include <string_view>

#include "framework/resources/resource_table.h"
#include "framework/rgba_image.h"

namespace ostrel::framework {

class App;
class PluginArgs;

// An image made by the page, held by resource id. Whatever shows it (menu items, however
// many) shares its pixels, which go with their last holder.
struct ImageResource : Resource {
    explicit ImageResource(RgbaImage pixels)
        : image(std::make_shared<const RgbaImage>(std::move(pixels))) {}
    std::shared_ptr<const RgbaImage> image;
};

// The image whose resource id is under `key`; null when the value is null or left out.
std::shared_ptr<const RgbaImage> image_arg(App& app, const PluginArgs& args, std::string_view key);

}  // namespace ostrel::framework
