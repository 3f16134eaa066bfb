/*
 * Turns the chosen receivers and one payload into one script per webview. Pages appear in the
 * order each first shows up among the receivers. Each script dispatches one "ostrel:event" per
 * listener on that page, carrying the listener's event, id and handler together with the shared
 * payload.
 */
#include "framework/plugins/event_script.h"

#include <algorithm>

namespace ostrel::framework {

namespace {

using Json = nlohmann::ordered_json;

// ASCII-only JSON is a valid script literal whatever the value holds.
std::string script_literal(const Json& value) {
    // Invalid UTF-8 in strings is replaced instead of making dump throw.
    return value.dump(-1, ' ', true, Json::error_handler_t::replace);
}

}  // namespace

std::vector<PageDelivery> delivery_scripts(const std::vector<EventListener>& receivers,
                                           const Json& payload) {
    // A vector rather than a map, so that pages come out in first-seen order.
    std::vector<std::pair<std::string, Json>> pages;  // each page's [event, id, handler]s
    for (const EventListener& listener : receivers) {
        auto page = std::find_if(pages.begin(), pages.end(),
                                 [&](const auto& p) { return p.first == listener.webview; });
        if (page == pages.end())
            page = pages.insert(pages.end(), {listener.webview, Json::array()});
        page->second.push_back(Json::array({listener.event, listener.id, listener.handler}));
    }
    if (pages.empty())
        return {};
    // The payload is serialized once and the same text goes into every page's script.
    const std::string payload_text = script_literal(payload);
    std::vector<PageDelivery> deliveries;
    for (const auto& [webview, targets] : pages)
        deliveries.push_back(
            {webview, "(() => { const payload = " + payload_text +
                          "; for (const [event, id, handler] of " + script_literal(targets) +
                          ") window.dispatchEvent(new CustomEvent(\"ostrel:event\", "
                          "{detail: {event, id, handler, payload}})); })();"});
    return deliveries;
}

}  // namespace ostrel::framework
