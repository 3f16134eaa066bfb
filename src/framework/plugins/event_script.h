#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/plugins/event_registry.h"

namespace ostrel::framework {

// What one page runs to take an emitted event.
struct PageDelivery {
    std::string webview;
    std::string script;
};

// One script per page that has receivers: it dispatches a DOM event "ostrel:event" on
// `window` for each of them, in their order, whose detail is {event, id, handler, payload};
// the page routes it to its callback by `handler`. The payload is written out once for the
// whole emit, however many listen, and a page's listeners share the one value.
std::vector<PageDelivery> delivery_scripts(const std::vector<EventListener>& receivers,
                                           const nlohmann::ordered_json& payload);

}  // namespace ostrel::framework
