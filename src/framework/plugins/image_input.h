#pragma once

#include <string>
#include <string_view>

#include "framework/rgba_image.h"

namespace ostrel::framework {

// What the image commands read from the page or the disk. Each throws a CommandFailure whose
// text names `what` (or the file) and why it was refused.

// A PNG image held in memory, e.g. "the data is not a whole PNG image".
RgbaImage image_from_png(std::string_view bytes, const std::string& what);

// A regular PNG file of at most 64 MiB: a pipe or device must not stall the main thread.
RgbaImage image_from_png_file(const std::string& path);

}  // namespace ostrel::framework
