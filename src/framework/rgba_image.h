#pragma once

#include <cstdint>
#include <optional>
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

// Decodes a PNG file held in memory; absent when the bytes are not a whole PNG image.
std::optional<RgbaImage> decode_png(std::string_view bytes);

// The pixels of a loaded image, an alpha channel added when it has none.
RgbaImage rgba_from_pixbuf(GdkPixbuf* pixbuf);

}  // namespace ostrel::framework
