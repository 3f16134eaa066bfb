#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "framework/app.h"
#include "framework/plugins/builtin_plugins.h"
#include "framework/plugins/command_plugin.h"
#include "framework/plugins/image_resource.h"
#include "framework/plugins/page_resources.h"

namespace ostrel::framework {

namespace {

using Json = nlohmann::ordered_json;

// Larger files are not taken as icons.
constexpr std::size_t kMaxImageFile = 64u << 20;
constexpr std::int64_t kMaxSide = 16384;

std::vector<std::uint8_t> bytes_arg(const PluginArgs& args, std::string_view key) {
    const nlohmann::json& value = args.value(key);
    if (!value.is_array())
        throw args.invalid(key, "expected an array of bytes, got " + json_kind(value));
    std::vector<std::uint8_t> bytes;
    bytes.reserve(value.size());
    for (const nlohmann::json& b : value) {
        const auto byte = rid_of(b);
        if (!byte || *byte > 255)
            throw args.invalid(key, "expected an array of bytes, found " + b.dump());
        bytes.push_back(static_cast<std::uint8_t>(*byte));
    }
    return bytes;
}

// A regular file only: a pipe or device named by the page must not stall the main thread.
std::string read_image_file(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw CommandFailure("cannot read the image file " + path);
    struct stat info {};
    std::string bytes;
    bool whole = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                 static_cast<std::uint64_t>(info.st_size) <= kMaxImageFile;
    if (whole) {
        bytes.resize(static_cast<std::size_t>(info.st_size));
        std::size_t done = 0;
        while (whole && done < bytes.size()) {
            const ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
            whole = got > 0;
            done += whole ? static_cast<std::size_t>(got) : 0;
        }
    }
    close(fd);
    if (!whole)
        throw CommandFailure("the image file " + path +
                             " is not a readable regular file of at most 64 MiB");
    return bytes;
}

std::shared_ptr<ImageResource> image_of(App& app, const PluginArgs& args) {
    const std::uint32_t rid = args.rid("rid");
    auto image = page_resources(app).get<ImageResource>(rid);
    if (!image)
        throw CommandFailure("there is no image with resource id " + std::to_string(rid));
    return image;
}

Json added(App& app, RgbaImage image) {
    return Json(page_resources(app).add(std::make_shared<ImageResource>(std::move(image))));
}

RgbaImage decoded(std::string_view bytes, const std::string& what) {
    auto image = decode_png(bytes);
    if (!image)
        throw CommandFailure(what + " is not a whole PNG image");
    return std::move(*image);
}

class ImagePlugin final : public CommandPlugin {
  public:
    ImagePlugin() : CommandPlugin("image") {
        command("new", [](App& app, const Call&, const PluginArgs& args) {
            RgbaImage image;
            const std::int64_t width = args.integer("width"), height = args.integer("height");
            if (width < 1 || width > kMaxSide)
                throw args.invalid("width", "expected 1 to 16384 pixels");
            if (height < 1 || height > kMaxSide)
                throw args.invalid("height", "expected 1 to 16384 pixels");
            image.width = static_cast<int>(width);
            image.height = static_cast<int>(height);
            image.rgba = bytes_arg(args, "rgba");
            if (!image.well_formed())
                throw args.invalid(
                    "rgba", "expected width × height × 4 = " + std::to_string(width * height * 4) +
                                " bytes, got " + std::to_string(image.rgba.size()));
            return added(app, std::move(image));
        });
        command("from_bytes", [](App& app, const Call&, const PluginArgs& args) {
            const std::vector<std::uint8_t> bytes = bytes_arg(args, "bytes");
            return added(app, decoded({reinterpret_cast<const char*>(bytes.data()), bytes.size()},
                                      "the data"));
        });
        command("from_path", [](App& app, const Call&, const PluginArgs& args) {
            const std::string path = args.text("path");
            if (path.find('\0') != std::string::npos)
                throw args.invalid("path", "a path holds no NUL character");
            const std::string bytes = read_image_file(path);
            return added(app, decoded(bytes, "the file " + path));
        });
        command("rgba", [](App& app, const Call&, const PluginArgs& args) {
            return Json(image_of(app, args)->image.rgba);
        });
        command("size", [](App& app, const Call&, const PluginArgs& args) {
            const RgbaImage& image = image_of(app, args)->image;
            return Json{{"width", image.width}, {"height", image.height}};
        });
    }
};

}  // namespace

std::optional<RgbaImage> image_arg(App& app, const PluginArgs& args, std::string_view key) {
    const nlohmann::json* value = args.find(key);
    if (!value)
        return std::nullopt;
    const auto rid = rid_of(*value);
    if (!rid)
        throw args.invalid(key, "expected the resource id of an image, got " + json_kind(*value));
    auto image = page_resources(app).get<ImageResource>(*rid);
    if (!image)
        throw CommandFailure("there is no image with resource id " + std::to_string(*rid));
    return image->image;
}

std::unique_ptr<Plugin> make_image_plugin() {
    return std::make_unique<ImagePlugin>();
}

}  // namespace ostrel::framework
