// The image commands' reading of PNG data and files: hostile headers are refused from the
// header alone, quickly and before the pixels are allocated; real images still decode.
#include "framework/plugins/image_input.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>

#include "framework/plugins/plugin_args.h"
#include "support/cpu_time.h"
#include "support/test_env.h"

using namespace ostrel::framework;

namespace {

std::string big_endian(std::uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
            static_cast<char>(value >> 8), static_cast<char>(value)};
}

std::string chunk(std::string_view type, std::string_view data) {
    std::string body = std::string(type) + std::string(data);
    const uLong crc =
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    return big_endian(static_cast<std::uint32_t>(data.size())) + body +
           big_endian(static_cast<std::uint32_t>(crc));
}

std::string deflated(std::string_view raw) {
    uLongf size = compressBound(raw.size());
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size,
              reinterpret_cast<const Bytef*>(raw.data()), raw.size(), Z_BEST_SPEED);
    out.resize(size);
    return out;
}

// A PNG file of one IDAT chunk holding `idat` as it is (already compressed).
std::string png_file(std::uint32_t width, std::uint32_t height, std::string_view idat,
                     char bit_depth = 8, char color_type = 6) {
    const std::string header =
        big_endian(width) + big_endian(height) + bit_depth + color_type + std::string(3, '\0');
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", idat) +
           chunk("IEND", "");
}

// The raw rows of an image whose every pixel is `pixel`, each row unfiltered.
std::string rows_of(std::uint32_t width, std::uint32_t height, std::string_view pixel) {
    std::string row(1, '\0');
    for (std::uint32_t x = 0; x < width; ++x)
        row += pixel;
    std::string raw;
    raw.reserve(row.size() * height);
    for (std::uint32_t y = 0; y < height; ++y)
        raw += row;
    return raw;
}

// A whole RGBA image, 8 bits a channel, every pixel `pixel`.
std::string rgba_png(std::uint32_t width, std::uint32_t height, std::string_view pixel) {
    return png_file(width, height, deflated(rows_of(width, height, pixel)));
}

// A header with the first bytes of a compressed stream: what a hostile page sends.
std::string header_only(std::uint32_t width, std::uint32_t height) {
    return png_file(width, height, deflated(std::string(1 << 16, '\0')).substr(0, 17));
}

struct Outcome {
    std::string refusal;  // empty when the image decoded
    RgbaImage image;
    double seconds = 0;  // of this thread's CPU time
};

template <class Read>
Outcome timed(Read read) {
    Outcome outcome;
    outcome.seconds = ostrel::testing::cpu_time_of([&] {
                          try {
                              outcome.image = read();
                          } catch (const CommandFailure& e) {
                              outcome.refusal = e.what();
                          }
                      }).count();
    return outcome;
}

struct Case {
    std::string what;
    std::string bytes;
    std::string refusal;  // after "the data " or "the file <path> "; empty: it decodes
    int width = 0, height = 0;
    std::string every_pixel = {};  // when it decodes and this is known
};

}  // namespace

// From the data and from a file: the plugin's from_bytes and from_path.
TEST(ImageInputTest, HostileImagesAreRefusedFromTheirHeaderAndRealOnesDecodeInBoundedTime) {
    const std::string sides = "over the limit of 16384 pixels a side";
    const std::string pixels = "over the limit of 1 MiB of pixels (262144 pixels)";
    const std::string not_png = "is not a whole PNG image";
    const std::string pixel("\x10\x20\x30\x40");
    const std::string small = rgba_png(3, 2, pixel);
    const std::string bomb = header_only(32768, 32767);
    ASSERT_EQ(bomb.size(), 74u);
    // The largest allowed image in the slowest format to convert (16 bits a channel), and a
    // small one whose data goes on with 64 MiB of compressed zeros.
    const std::string largest = png_file(512, 512, deflated(rows_of(512, 512, "abcdefgh")), 16);
    const std::string flood =
        png_file(16, 16, deflated(rows_of(16, 16, pixel) + std::string(64 << 20, '\0')));
    const Case cases[] = {
        {"74 bytes claiming 32768 × 32767", bomb,
         "is a PNG image of 32768 × 32767 pixels, " + sides},
        {"a width over the limit", header_only(16385, 1),
         "is a PNG image of 16385 × 1 pixels, " + sides},
        {"a height over the limit", header_only(1, 16385),
         "is a PNG image of 1 × 16385 pixels, " + sides},
        {"16384 × 16384, 1 GiB of pixels", header_only(16384, 16384),
         "is a PNG image of 16384 × 16384 pixels, " + pixels},
        {"one pixel over the buffer cap", header_only(513, 512),
         "is a PNG image of 513 × 512 pixels, " + pixels},
        {"a header cut off before its size", small.substr(0, 20), not_png},
        {"a header cut off after its size", small.substr(0, 30), not_png},
        {"not a PNG", "GIF89a, then more", not_png},
        {"no bytes", "", not_png},
        {"a header within the limits, pixels cut off", header_only(64, 64), not_png},
        {"a small image", small, "", 3, 2, pixel},
        {"the largest allowed", largest, "", 512, 512},
        {"a small image, then a flood of data", flood, "", 16, 16, pixel},
    };
    const ostrel::testing::TempDir dir;
    const std::string path = (dir.path() / "image.png").string();
    for (const Case& c : cases) {
        ostrel::testing::write_file(path, c.bytes);
        const std::pair<std::string, Outcome> reads[] = {
            {"the data ", timed([&] { return image_from_png(c.bytes, "the data"); })},
            {"the file " + path + " ", timed([&] { return image_from_png_file(path); })},
        };
        for (const auto& [what, read] : reads) {
            SCOPED_TRACE(what + c.what);
            EXPECT_LT(read.seconds, 2.0);
            if (!c.refusal.empty()) {
                EXPECT_EQ(read.refusal, what + c.refusal);
                continue;
            }
            ASSERT_EQ(read.refusal, "");
            EXPECT_EQ(read.image.width, c.width);
            EXPECT_EQ(read.image.height, c.height);
            ASSERT_TRUE(read.image.well_formed());
            if (!c.every_pixel.empty()) {  // one row of every pixel, its filter byte left out
                const std::string every = rows_of(c.width * c.height, 1, c.every_pixel).substr(1);
                EXPECT_EQ(std::string(read.image.rgba.begin(), read.image.rgba.end()), every);
            }
        }
    }
}

// A wrong CRC is refused on whichever chunk it stands, as on the header: an ancillary one, the
// first, last or only IDAT, IEND; so is an IEND cut short. The same files left whole decode.
TEST(ImageInputTest, AWrongCrcIsRefusedOnEveryChunk) {
    const std::string pixel("\x10\x20\x30\x40");
    const std::string idat = deflated(rows_of(4, 4, pixel));
    const std::string header = big_endian(4) + big_endian(4) + "\x08\x06" + std::string(3, '\0');
    const std::size_t half = idat.size() / 2;
    const struct {
        const char* what;
        std::vector<std::string> chunks;
    } files[] = {
        {"one IDAT",
         {chunk("IHDR", header), chunk("gAMA", big_endian(45455)),
          chunk("tEXt", std::string("Comment\0hi", 10)), chunk("IDAT", idat), chunk("IEND", "")}},
        {"two IDATs",
         {chunk("IHDR", header), chunk("IDAT", idat.substr(0, half)),
          chunk("IDAT", idat.substr(half)), chunk("IEND", "")}},
    };
    const std::string signature("\x89PNG\r\n\x1a\n", 8);
    auto read = [](const std::string& bytes) {
        return timed([&] { return image_from_png(bytes, "the data"); });
    };
    for (const auto& file : files) {
        std::string whole = signature;
        for (const std::string& c : file.chunks)
            whole += c;
        const Outcome intact = read(whole);
        ASSERT_EQ(intact.refusal, "") << file.what;
        EXPECT_EQ(std::string(intact.image.rgba.begin(), intact.image.rgba.end()),
                  rows_of(16, 1, pixel).substr(1))
            << file.what;
        EXPECT_EQ(read(whole.substr(0, whole.size() - 1)).refusal,
                  "the data is not a whole PNG image")
            << file.what << ", IEND cut short";
        for (std::size_t damaged = 0; damaged < file.chunks.size(); ++damaged) {
            std::string bytes = signature;
            for (std::size_t i = 0; i < file.chunks.size(); ++i) {
                std::string c = file.chunks[i];
                c.back() = static_cast<char>(c.back() ^ (i == damaged ? 1 : 0));
                bytes += c;
            }
            EXPECT_EQ(read(bytes).refusal, "the data is not a whole PNG image")
                << file.what << ", wrong CRC on chunk " << damaged << " ("
                << file.chunks[damaged].substr(4, 4) << ")";
        }
    }
}

namespace {

// `raw` deflated as a block that ends on a byte boundary and does not end the stream, so that
// such blocks can follow one another.
std::string deflate_block(std::string_view raw, bool last) {
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string out(compressBound(raw.size()) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
    stream.avail_in = static_cast<uInt>(raw.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, last ? Z_FINISH : Z_FULL_FLUSH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// A whole zlib stream of `raw`, then `zeros_after` MiB of zeros; built from one compressed
// MiB repeated, so that gigabytes take no time to make.
std::string zlib_with_zeros(std::string_view raw, std::uint32_t zeros_after) {
    const std::string mib(1 << 20, '\0');
    const std::string zeros = deflate_block(mib, false);
    std::string out = "\x78\x01" + deflate_block(raw, false);
    uLong check =
        adler32(1, reinterpret_cast<const Bytef*>(raw.data()), static_cast<uInt>(raw.size()));
    const uLong mib_check =
        adler32(1, reinterpret_cast<const Bytef*>(mib.data()), static_cast<uInt>(mib.size()));
    for (std::uint32_t i = 0; i < zeros_after; ++i) {
        out += zeros;
        check = adler32_combine(check, mib_check, mib.size());
    }
    return out + deflate_block("", true) + big_endian(static_cast<std::uint32_t>(check));
}

// A small RGBA image with `before` placed between its header and its pixels, and its pixels
// spread over IDAT chunks of at most 1 MiB.
std::string with_chunks(std::string_view before, std::string_view idat) {
    const std::string header = big_endian(4) + big_endian(4) + "\x08\x06" + std::string(3, '\0');
    std::string file =
        std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + std::string(before);
    for (std::size_t at = 0; at < idat.size(); at += 1 << 20)
        file += chunk("IDAT", idat.substr(at, 1 << 20));
    return file + chunk("IEND", "");
}

std::string repeated(int times, const std::string& chunk_bytes) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += chunk_bytes;
    return out;
}

}  // namespace

// What lies outside the pixels is not read: text and unknown chunks before the pixels, and
// whatever follows the last row. Each case once held the reader for seconds to minutes.
TEST(ImageInputTest, ChunksOutsideThePixelsAndDataAfterTheRowsAreNotRead) {
    const std::string pixel("\x10\x20\x30\x40");
    const std::string raw = rows_of(4, 4, pixel);
    const std::string idat = deflated(raw);
    const std::string eight_mb = deflated(std::string(7900000, '\0'));  // under libpng's 8 MB cap
    const struct {
        std::string what;
        std::string bytes;
    } cases[] = {
        {"600 zTXt chunks of 8 MB each",
         with_chunks(repeated(600, chunk("zTXt", std::string("Comment\0\0", 9) + eight_mb)), idat)},
        {"600 compressed iTXt chunks of 8 MB each",
         with_chunks(repeated(600, chunk("iTXt", std::string("Comment\0\1\0\0\0", 12) + eight_mb)),
                     idat)},
        {"600 iCCP profiles of 8 MB each",
         with_chunks(repeated(600, chunk("iCCP", std::string("p\0\0", 3) + eight_mb)), idat)},
        {"8 GiB of zeros after the rows", with_chunks("", zlib_with_zeros(raw, 8192))},
        {"the rows, then the file ends", with_chunks("", idat).substr(0, 33 + 12 + idat.size())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome read = timed([&] { return image_from_png(c.bytes, "the data"); });
        EXPECT_LT(read.seconds, 2.0);
        ASSERT_EQ(read.refusal, "");
        EXPECT_EQ(std::string(read.image.rgba.begin(), read.image.rgba.end()),
                  rows_of(16, 1, pixel).substr(1));
    }
}
