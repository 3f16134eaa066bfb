// The reader of the update endpoint's release description: whatever the endpoint sends is
// refused with a text or read into a description whose package address is https and whose
// whole value can be copied and written out as the page's offer is.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "framework/updater/release_description.h"

using namespace ostrel::framework::updater;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    auto release = read_release_description(body);
    if (!release) {
        if (!release.error().starts_with("invalid release description: "))
            std::abort();
        return 0;
    }
    if (!is_https_url(release->url) || release->signature.empty() || !release->raw.is_object())
        std::abort();
    const nlohmann::ordered_json offer{{"version", release->version_text},
                                       {"rawJson", release->raw}};
    (void)offer.dump();
    return 0;
}
