#include "framework/png_rows.h"

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <vector>

#include <png.h>

namespace ostrel::framework {

namespace {

// The chunks still read besides the critical ones and tRNS, which libpng always reads: both
// are a few bytes and change what the pixels look like.
constexpr png_byte kColourChunks[] = "gAMA\0sRGB";
// The longest chunk taken, skipped or not; libpng's own default, made explicit.
constexpr png_alloc_size_t kMaxChunkBytes = 8 << 20;

struct Source {
    std::string_view bytes;
    std::size_t at = 0;
    std::uint32_t rows_left = UINT32_MAX;  // rows (of every pass) still to decode, once known
};

// libpng goes on reading the compressed data to its end after the last row, however long
// that is: once the last row is decoded, the data ends for it.
void read_from(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    if (source->rows_left == 0 || length > source->bytes.size() - source->at)
        png_error(png, "the data ends early");
    std::memcpy(out, source->bytes.data() + source->at, length);
    source->at += length;
}

void ignore_warning(png_structp, png_const_charp) {}

// A damaged file is the caller's to report, not libpng's to print.
[[noreturn]] void stop_reading(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

// Called for each decoded row, before it is stored.
void count_row(png_structp png, png_row_infop, png_bytep) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    source->rows_left -= source->rows_left > 0 ? 1 : 0;
}

// The rows libpng decodes, those of each pass of an interlaced image counted.
std::uint32_t rows_to_decode(png_structp png, png_infop info) {
    const std::uint32_t width = png_get_image_width(png, info);
    const std::uint32_t height = png_get_image_height(png, info);
    if (png_get_interlace_type(png, info) == PNG_INTERLACE_NONE)
        return height;
    std::uint32_t rows = 0;
    for (int pass = 0; pass < 7; ++pass)
        rows += PNG_PASS_COLS(width, pass) > 0 ? PNG_PASS_ROWS(height, pass) : 0;
    return rows;
}

// Each libpng call that may fail returns here through longjmp, so these functions hold only
// plain values.
bool read_header(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    png_set_expand(png);  // palette and small greys to 8 bits, transparency to alpha
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_gamma(png, PNG_DEFAULT_sRGB, PNG_DEFAULT_sRGB);
    png_set_interlace_handling(png);
    png_set_read_user_transform_fn(png, count_row);
    png_read_update_info(png, info);
    return png_get_rowbytes(png, info) == png_get_image_width(png, info) * 4;
}

bool read_image(png_structp png, png_bytepp rows, const Source& source) {
    if (setjmp(png_jmpbuf(png)))
        return source.rows_left == 0;  // stopped once the last row was in
    png_read_image(png, rows);         // the end of the file is never read
    return true;
}

}  // namespace

bool read_png_rows(std::string_view bytes, RgbaImage& image) {
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, stop_reading, ignore_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    Source source{bytes};
    png_set_read_fn(png, &source, read_from);
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_AS_DEFAULT, kColourChunks, 2);
    bool read = read_header(png, info);
    if (read) {
        image.width = static_cast<int>(png_get_image_width(png, info));
        image.height = static_cast<int>(png_get_image_height(png, info));
        read = !image_size_refusal(image.width, image.height);
        source.rows_left = rows_to_decode(png, info);
    }
    if (read) {
        image.rgba.assign(static_cast<std::size_t>(image.width) * image.height * 4, 0);
        std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
        for (std::size_t y = 0; y < rows.size(); ++y)
            rows[y] = image.rgba.data() + y * image.width * 4;
        read = read_image(png, rows.data(), source);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return read;
}

}  // namespace ostrel::framework
