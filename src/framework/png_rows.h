#pragma once

#include <string_view>

#include "framework/rgba_image.h"

namespace ostrel::framework {

// Reads the pixels of a PNG file held in memory into `image` as RGBA, 8 bits a channel; false
// when the bytes are not a whole PNG image. Only what the pixels need is read: chunks outside
// them (text, metadata, unknown ones) are skipped unread, and reading stops once the last row
// is in, so nothing after the rows (more compressed data, trailing chunks) costs any time.
// The size must have been checked against the limits before.
bool read_png_rows(std::string_view bytes, RgbaImage& image);

}  // namespace ostrel::framework
