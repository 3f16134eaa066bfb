#include "framework/rgba_image.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <zlib.h>

#include "framework/png_rows.h"

namespace ostrel::framework {

namespace {

struct PngSize {
    std::int64_t width;
    std::int64_t height;
};

std::uint32_t big_endian_at(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = at; i < at + 4; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[i]);
    return value;
}

// The size in the header chunk, which a PNG file must begin with; absent when it does not.
std::optional<PngSize> png_header_size(std::string_view bytes) {
    constexpr std::string_view signature("\x89PNG\r\n\x1a\n", 8);
    constexpr std::size_t header_length = 13;
    if (bytes.size() < 33 || !bytes.starts_with(signature) ||
        big_endian_at(bytes, 8) != header_length || bytes.substr(12, 4) != "IHDR")
        return std::nullopt;
    return PngSize{big_endian_at(bytes, 16), big_endian_at(bytes, 20)};
}

// Every chunk whole and its CRC right, up to IEND or the end of the data. libpng checks a
// chunk's CRC only once it has read the chunk to its end, and reading stops at the last row:
// damage in the last IDAT or in IEND went unseen while the same in IHDR was refused.
bool chunks_intact(std::string_view bytes) {
    constexpr std::size_t framing = 12;  // length, type, CRC
    constexpr std::uint32_t max_length = 0x7fffffff;
    for (std::size_t at = 8; at < bytes.size();) {
        if (bytes.size() - at < framing)
            return false;
        const std::uint32_t length = big_endian_at(bytes, at);
        if (length > max_length || length > bytes.size() - at - framing)
            return false;
        const auto* typed_data = reinterpret_cast<const Bytef*>(bytes.data() + at + 4);
        if (crc32(crc32(0, nullptr, 0), typed_data, 4 + length) !=
            big_endian_at(bytes, at + 8 + length))
            return false;
        if (bytes.substr(at + 4, 4) == "IEND")
            return true;
        at += framing + length;
    }
    return true;
}

std::string size_text(std::int64_t width, std::int64_t height) {
    return std::to_string(width) + " × " + std::to_string(height) + " pixels";
}

std::optional<RgbaImage> refused(std::string* refusal, std::string text) {
    if (refusal)
        *refusal = std::move(text);
    return std::nullopt;
}

}  // namespace

std::optional<std::string> image_size_refusal(std::int64_t width, std::int64_t height) {
    if (width > kMaxImageSide || height > kMaxImageSide)
        return "over the limit of " + std::to_string(kMaxImageSide) + " pixels a side";
    // Both sides are within the limit here, so the product cannot overflow.
    if (width > 0 && height > 0 && width * height * 4 > kMaxImageBytes)
        return "over the limit of " + std::to_string(kMaxImageBytes >> 20) + " MiB of pixels (" +
               std::to_string(kMaxImageBytes / 4) + " pixels)";
    return std::nullopt;
}

std::optional<RgbaImage> decode_png(std::string_view bytes, std::string* refusal) {
    const std::string not_png = "is not a whole PNG image";
    const auto size = png_header_size(bytes);
    if (!size)
        return refused(refusal, not_png);
    if (auto over = image_size_refusal(size->width, size->height))
        return refused(refusal,
                       "is a PNG image of " + size_text(size->width, size->height) + ", " + *over);
    RgbaImage image;
    // Fails on a cut-off or damaged image rather than filling in what is missing.
    if (!chunks_intact(bytes) || !read_png_rows(bytes, image))
        return refused(refusal, not_png);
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
