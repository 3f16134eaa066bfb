#pragma once

#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

namespace ostrel::framework {

// Whom an event is sent to, or which events a listener takes.
struct EventTarget {
    enum class Kind { Any, AnyLabel, App, Window, Webview, WebviewWindow };
    Kind kind = Kind::Any;
    std::string label;  // for the four label kinds

    // Reads {"kind": ..., "label": ...}; throws std::invalid_argument with the reason.
    static EventTarget from_json(const nlohmann::json& value);
};

// Letters, digits, '-', '/', ':' and '_', at least one.
bool is_valid_event_name(const std::string& name);

struct EventListener {
    std::uint32_t id;
    std::string event;
    EventTarget filter;
    std::uint64_t handler;  // the page's own number for its callback
    std::string webview;    // where the page that listens lives
};

// The page's event listeners. An event emitted to everyone reaches every listener of its
// name; one emitted to a target reaches the listeners that take any target and those whose
// filter names the same label (or the application). Listening and unlistening take the same
// time however many listen: a page may hold a hundred thousand listeners.
class EventRegistry {
  public:
    EventRegistry() = default;
    EventRegistry(const EventRegistry&) = delete;  // the index points into its own lists
    EventRegistry& operator=(const EventRegistry&) = delete;

    std::uint32_t listen(std::string event, EventTarget filter, std::uint64_t handler,
                         std::string webview);
    // False when no listener of that event has that id.
    bool unlisten(const std::string& event, std::uint32_t id);
    std::vector<EventListener> receivers(const std::string& event, const EventTarget& to) const;
    // Drops every listener of the page in `webview` (a new page has none of its callbacks).
    void forget_webview(const std::string& webview);

  private:
    using Listeners = std::list<EventListener>;
    std::unordered_map<std::string, Listeners> by_event_;  // each in the order they listened
    std::unordered_map<std::uint32_t, Listeners::iterator> by_id_;
    std::uint32_t next_ = 1;
};

}  // namespace ostrel::framework
