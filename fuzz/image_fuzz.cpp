// The image commands' PNG reader (from_bytes, from_path, a tray icon's image): whatever the
// page sends is refused with a text or decoded into a whole image within the limits, and a
// header over the limits is refused before its pixels are allocated (libFuzzer's malloc limit
// reports an allocation of more than its RSS limit).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "framework/plugins/image_input.h"
#include "framework/plugins/plugin_args.h"

using namespace ostrel::framework;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        const RgbaImage image = image_from_png(bytes, "the data");
        if (!image.well_formed() || image_size_refusal(image.width, image.height))
            std::abort();
    } catch (const CommandFailure& refused) {
        if (!std::string_view(refused.what()).starts_with("the data is "))
            std::abort();
    }
    return 0;
}
