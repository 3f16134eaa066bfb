// The page origin's file lookup over the embedded UI: any request path gets an answer (the
// page itself at worst) and nothing outside the set.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "framework/assets.h"

using namespace ostrel::framework;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const AssetSet assets(embedded_assets());
    const std::string_view path(reinterpret_cast<const char*>(data), size);
    const auto served = serve_asset(assets, path, "default-src 'self'; script-src 'self'");
    if (!served || !assets.find(served->path))
        std::abort();
    (void)content_type_for(path);
    return 0;
}
