#include "framework/rgba_image.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <png.h>

namespace ostrel::framework {

std::optional<RgbaImage> decode_png(std::string_view bytes) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        return std::nullopt;
    }
    png.format = PNG_FORMAT_RGBA;
    RgbaImage image{static_cast<int>(png.width), static_cast<int>(png.height), {}};
    image.rgba.resize(PNG_IMAGE_SIZE(png));
    // Fails on a cut-off or damaged file rather than filling in what is missing.
    if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
        png_image_free(&png);
        return std::nullopt;
    }
    return image;
}

RgbaImage rgba_from_pixbuf(GdkPixbuf* pixbuf) {
    GdkPixbuf* with_alpha = gdk_pixbuf_add_alpha(pixbuf, FALSE, 0, 0, 0);
    RgbaImage image;
    image.width = gdk_pixbuf_get_width(with_alpha);
    image.height = gdk_pixbuf_get_height(with_alpha);
    const int stride = gdk_pixbuf_get_rowstride(with_alpha);
    const guint8* rows = gdk_pixbuf_read_pixels(with_alpha);
    const std::size_t row_bytes = static_cast<std::size_t>(image.width) * 4;
    image.rgba.reserve(row_bytes * image.height);
    for (int y = 0; y < image.height; ++y) {
        const guint8* row = rows + static_cast<std::ptrdiff_t>(y) * stride;
        image.rgba.insert(image.rgba.end(), row, row + row_bytes);
    }
    g_object_unref(with_alpha);
    return image;
}

}  // namespace ostrel::framework
