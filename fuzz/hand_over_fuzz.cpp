// The decoder of what a second start hands over, in both forms; whatever it gives must be
// UTF-8 and survive the current form's encoding unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <glib.h>

#include "framework/hand_over.h"

using namespace ostrel::framework;

namespace {

void check_text(const std::string& text) {
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (std::uint32_t id : {kHandOverDataId, kPipeHandOverDataId}) {
        const auto start = decode_hand_over(id, bytes);
        if (!start)
            std::abort();
        check_text(start->folder);
        for (const std::string& argument : start->arguments)
            check_text(argument);
        if (id == kHandOverDataId) {
            const auto again = decode_hand_over(id, encode_hand_over(*start));
            if (!again || again->folder != start->folder || again->arguments != start->arguments)
                std::abort();
        }
    }
    (void)decode_hand_over(0, bytes);
    return 0;
}
