// The reader of `kelpo workspace list` output: a refusal is std::invalid_argument, whose text
// reaches the page; anything else thrown, or a text that is not UTF-8, is a fault.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "lib/kelpo_workspace_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        for (const auto& item : ostrel::lib::read_workspace_list(text).result.workspaces)
            (void)nlohmann::json({item.workspace_id, item.label, item.focused}).dump();
    } catch (const std::invalid_argument& refusal) {
        (void)nlohmann::json(refusal.what()).dump();
    }
    return 0;
}
