/*
 * Keeps the page's event listeners in one list per event, in listen order, with an id index of
 * list iterators so that unlisten needs no search. std::list keeps those iterators valid while
 * other entries are added or erased. Every removal must update both maps together, and an event
 * whose list empties is dropped. `takes` does the target matching, and from_json builds targets
 * from the page's JSON.
 */
#include "framework/plugins/event_registry.h"

#include <algorithm>
#include <stdexcept>

namespace ostrel::framework {

namespace {

bool has_label(EventTarget::Kind kind) {
    return kind != EventTarget::Kind::Any && kind != EventTarget::Kind::App;
}

// Any on either side matches, and App matches only App. Otherwise only the labels are compared: a
// Window filter "main" takes a Webview target "main".
bool takes(const EventTarget& filter, const EventTarget& to) {
    using Kind = EventTarget::Kind;
    if (to.kind == Kind::Any || filter.kind == Kind::Any)
        return true;
    if (to.kind == Kind::App || filter.kind == Kind::App)
        return to.kind == filter.kind;
    return filter.label == to.label;
}

}  // namespace

EventTarget EventTarget::from_json(const nlohmann::json& value) {
    static const std::pair<const char*, Kind> kinds[] = {
        {"Any", Kind::Any},         {"AnyLabel", Kind::AnyLabel},
        {"App", Kind::App},         {"Window", Kind::Window},
        {"Webview", Kind::Webview}, {"WebviewWindow", Kind::WebviewWindow},
    };
    if (!value.is_object() || !value.contains("kind") || !value["kind"].is_string())
        throw std::invalid_argument("expected a target {kind, label}");
    const std::string name = value["kind"];
    auto found = std::find_if(std::begin(kinds), std::end(kinds),
                              [&](const auto& k) { return name == k.first; });
    if (found == std::end(kinds))
        throw std::invalid_argument("unknown target kind " + name);
    // Label kinds without a string label are rejected; Any and App ignore a label if one is given.
    EventTarget target{found->second, {}};
    if (has_label(target.kind)) {
        if (!value.contains("label") || !value["label"].is_string())
            throw std::invalid_argument("a target of kind " + name + " needs a label");
        target.label = value["label"];
    }
    return target;
}

bool is_valid_event_name(const std::string& name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '/' || c == ':' || c == '_';
    });
}

std::uint32_t EventRegistry::listen(std::string event, EventTarget filter, std::uint64_t handler,
                                    std::string webview) {
    const std::uint32_t id = next_++;
    Listeners& listeners = by_event_[event];
    listeners.push_back({id, std::move(event), std::move(filter), handler, std::move(webview)});
    by_id_[id] = std::prev(listeners.end());
    return id;
}

bool EventRegistry::unlisten(const std::string& event, std::uint32_t id) {
    const auto found = by_id_.find(id);
    // A listener is removed only under its own event name: unlisten("b", id) for a listener of "a"
    // returns false and keeps it.
    if (found == by_id_.end() || found->second->event != event)
        return false;
    const auto listeners = by_event_.find(event);
    listeners->second.erase(found->second);
    by_id_.erase(found);
    if (listeners->second.empty())
        by_event_.erase(listeners);
    return true;
}

void EventRegistry::forget_webview(const std::string& webview) {
    for (auto entry = by_event_.begin(); entry != by_event_.end();) {
        entry->second.remove_if([&](const EventListener& l) {
            if (l.webview != webview)
                return false;
            // The index entry is erased inside the predicate, before the list node goes, so no
            // index entry is left pointing at a freed node.
            by_id_.erase(l.id);
            return true;
        });
        // erase returns the next entry, so the loop never advances from an erased iterator.
        entry = entry->second.empty() ? by_event_.erase(entry) : std::next(entry);
    }
}

std::vector<EventListener> EventRegistry::receivers(const std::string& event,
                                                    const EventTarget& to) const {
    std::vector<EventListener> out;
    const auto listeners = by_event_.find(event);
    if (listeners == by_event_.end())
        return out;
    // Receivers are copied out in listen order, so later changes to the registry do not affect a
    // delivery in progress.
    for (const EventListener& listener : listeners->second)
        if (takes(listener.filter, to))
            out.push_back(listener);
    return out;
}

}  // namespace ostrel::framework
