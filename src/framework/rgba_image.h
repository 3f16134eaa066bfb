#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

typedef struct _GdkPixbuf GdkPixbuf;

namespace ostrel::framework {

// An image as rows of RGBA pixels, 8 bits a channel, without padding.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes

    bool well_formed() const {
        return width > 0 && height > 0 &&
               rgba.size() == static_cast<std::size_t>(width) * height * 4;
    }
};

// The largest image made or decoded: a side of at most 16384 pixels and at most 1 MiB of
// pixels (262,144 at 4 bytes, e.g. 512 × 512), so that no call holds, converts or sends back
// more, and reading one back through the page's bridge stays well under a second.
inline constexpr std::int64_t kMaxImageSide = 16384;
inline constexpr std::int64_t kMaxImageBytes = std::int64_t{1} << 20;

// Why an image of this size is refused ("over the limit of ..."); nothing when it is within
// the limits or not a size at all (a side under 1 is left to whoever reads the image).
std::optional<std::string> image_size_refusal(std::int64_t width, std::int64_t height);

// Decodes a PNG file held in memory; absent when the bytes are not a whole PNG image or the
// image is over the limits, and then `refusal`, when given, says which ("is not a whole PNG
// image", "is a PNG image of W × H pixels, over the limit of ..."). The size is read from the
// header and refused before anything is decoded or allocated.
std::optional<RgbaImage> decode_png(std::string_view bytes, std::string* refusal = nullptr);

// The pixels of a loaded image, an alpha channel added when it has none.
RgbaImage rgba_from_pixbuf(GdkPixbuf* pixbuf);

}  // namespace ostrel::framework
