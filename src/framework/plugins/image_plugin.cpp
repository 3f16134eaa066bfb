/*
 * Registers the "image" commands. They make RgbaImages from raw pixels, PNG bytes or a PNG file,
 * store each in the page's resource table as an ImageResource, and return its resource id. Other
 * commands read the pixels or the size back by that id. image_arg lets other plugins take such an
 * id as an argument and receive the shared pixels.
 */
#include "framework/app.h"
#include "framework/plugins/builtin_plugins.h"
#include "framework/plugins/command_plugin.h"
#include "framework/plugins/image_input.h"
#include "framework/plugins/image_resource.h"
#include "framework/plugins/page_resources.h"

namespace ostrel::framework {

namespace {

using Json = nlohmann::ordered_json;

std::shared_ptr<ImageResource> image_of(App& app, const PluginArgs& args) {
    // A resource id with no image behind it is a command failure, not a null result.
    const std::uint32_t rid = args.rid("rid");
    auto image = page_resources(app).get<ImageResource>(rid);
    if (!image)
        throw CommandFailure("there is no image with resource id " + std::to_string(rid));
    return image;
}

Json added(App& app, RgbaImage image) {
    // The reply is the new resource id.
    return Json(page_resources(app).add(std::make_shared<ImageResource>(std::move(image))));
}

class ImagePlugin final : public CommandPlugin {
  public:
    ImagePlugin() : CommandPlugin("image") {
        command("new", [](App& app, const Call&, const PluginArgs& args) {
            RgbaImage image;
            const std::int64_t width = args.integer("width"), height = args.integer("height");
            // Each side is checked on its own first, so each error names the side that is out of
            // range.
            if (width < 1 || width > kMaxImageSide)
                throw args.invalid("width", "expected 1 to 16384 pixels");
            if (height < 1 || height > kMaxImageSide)
                throw args.invalid("height", "expected 1 to 16384 pixels");
            // image_size_refusal rules on the pair, and its reason is reported against "height".
            if (auto over = image_size_refusal(width, height))
                throw args.invalid("height", "an image of " + std::to_string(width) + " × " +
                                                 std::to_string(height) + " pixels is " + *over);
            image.width = static_cast<int>(width);
            image.height = static_cast<int>(height);
            image.rgba = args.bytes("rgba");
            // The pixel buffer must match the sides: for 2 × 3 pixels, 2 × 3 × 4 = 24 bytes.
            if (!image.well_formed())
                throw args.invalid(
                    "rgba", "expected width × height × 4 = " + std::to_string(width * height * 4) +
                                " bytes, got " + std::to_string(image.rgba.size()));
            return added(app, std::move(image));
        });
        command("from_bytes", [](App& app, const Call&, const PluginArgs& args) {
            const std::vector<std::uint8_t> bytes = args.bytes("bytes");
            return added(app,
                         image_from_png({reinterpret_cast<const char*>(bytes.data()), bytes.size()},
                                        "the data"));
        });
        command("from_path", [](App& app, const Call&, const PluginArgs& args) {
            const std::string path = args.text("path");
            // A NUL would cut the path short at open(), which would open a different file from the
            // one named.
            if (path.find('\0') != std::string::npos)
                throw args.invalid("path", "a path holds no NUL character");
            return added(app, image_from_png_file(path));
        });
        command("rgba", [](App& app, const Call&, const PluginArgs& args) {
            // The pixels go back as a JSON array of byte values.
            return Json(image_of(app, args)->image->rgba);
        });
        command("size", [](App& app, const Call&, const PluginArgs& args) {
            const RgbaImage& image = *image_of(app, args)->image;
            return Json{{"width", image.width}, {"height", image.height}};
        });
    }
};

}  // namespace

std::shared_ptr<const RgbaImage> image_arg(App& app, const PluginArgs& args, std::string_view key) {
    const nlohmann::json* value = args.find(key);
    if (!value)
        return nullptr;
    // rid_of decides what counts as a resource id; anything else is refused, naming the JSON kind
    // found.
    const auto rid = rid_of(*value);
    if (!rid)
        throw args.invalid(key, "expected the resource id of an image, got " + json_kind(*value));
    auto image = page_resources(app).get<ImageResource>(*rid);
    if (!image)
        throw CommandFailure("there is no image with resource id " + std::to_string(*rid));
    // Only the pixels are returned, so a holder keeps them even after the resource itself is gone.
    return image->image;
}

std::unique_ptr<Plugin> make_image_plugin() {
    return std::make_unique<ImagePlugin>();
}

}  // namespace ostrel::framework
