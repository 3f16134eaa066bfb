/*
 * Implements the "event" plugin. Pages add listeners with listen, remove them with unlisten, and
 * send events with emit or emit_to; native code sends through emit_to_page. Every event passes
 * through one EventRegistry, which picks the matching listeners. delivery_scripts then groups them
 * into one script per webview, and each script is evaluated in that window's web view. The first
 * listen from a window also hooks its web view's load signal, so that a committed navigation drops
 * that window's listeners.
 */
#include "framework/plugins/event_plugin.h"

#include <set>

#include "framework/app.h"
#include "framework/plugins/builtin_plugins.h"
#include "framework/plugins/command_plugin.h"
#include "framework/plugins/event_registry.h"
#include "framework/plugins/event_script.h"
#include "framework/web_window.h"

namespace ostrel::framework {

namespace {

using Json = nlohmann::ordered_json;

// Receivers whose label no longer names a WebWindow are skipped; evaluation results and errors are
// ignored.
void deliver(App& app, const std::vector<EventListener>& receivers, const Json& payload) {
    for (const PageDelivery& delivery : delivery_scripts(receivers, payload))
        if (auto* window = dynamic_cast<WebWindow*>(app.window(delivery.webview)))
            webkit_web_view_evaluate_javascript(window->web_view(), delivery.script.c_str(), -1,
                                                nullptr, nullptr, nullptr, nullptr, nullptr);
}

std::string event_name(const PluginArgs& args) {
    std::string name = args.text("event");
    if (!is_valid_event_name(name))
        throw args.invalid("event",
                           "an event name holds only letters, digits, '-', '/', ':' "
                           "and '_'");
    return name;
}

EventTarget target_arg(const PluginArgs& args, bool required) {
    // Without `required`, an absent target gives the default filter of kind Any, which takes every
    // target.
    const nlohmann::json* value = required ? &args.value("target") : args.find("target");
    if (!value)
        return {};
    try {
        return EventTarget::from_json(*value);
    } catch (const std::invalid_argument& e) {
        throw args.invalid("target", e.what());
    }
}

Json payload_arg(const PluginArgs& args) {
    const nlohmann::json* payload = args.find("payload");
    // Converts between the two JSON types by a text round trip; an absent payload is sent as null.
    return payload ? Json::parse(payload->dump()) : Json();
}

class EventPlugin final : public CommandPlugin {
  public:
    EventPlugin() : CommandPlugin("event") {
        command("listen", [this](App& app, const Call& call, const PluginArgs& args) {
            const std::string event = event_name(args);
            const EventTarget filter = target_arg(args, false);
            // The handler is stored unsigned, so negative numbers are refused before the cast.
            const std::int64_t handler = args.integer("handler");
            if (handler < 0)
                throw args.invalid("handler", "expected a non-negative integer");
            watch_page_loads(app, call.window_label);
            return Json(registry_.listen(event, filter, static_cast<std::uint64_t>(handler),
                                         call.window_label));
        });
        command("unlisten", [this](App&, const Call&, const PluginArgs& args) {
            // The result of unlisten is ignored, so an unknown id or a mismatched event name still
            // replies null.
            registry_.unlisten(event_name(args), args.rid("eventId"));
            return Json();
        });
        command("emit", [this](App& app, const Call&, const PluginArgs& args) {
            // The Any target reaches every listener of the event, whatever its filter.
            send(app, event_name(args), EventTarget{}, payload_arg(args));
            return Json();
        });
        command("emit_to", [this](App& app, const Call&, const PluginArgs& args) {
            const EventTarget to = target_arg(args, true);
            send(app, event_name(args), to, payload_arg(args));
            return Json();
        });
    }

    void send(App& app, const std::string& event, const EventTarget& to, const Json& payload) {
        deliver(app, registry_.receivers(event, to), payload);
    }

  private:
    // A page that loads anew (a reload) starts without listeners; the old page's callbacks
    // are gone, and events for them would reach the new page's own handlers.
    void watch_page_loads(App& app, const std::string& label) {
        auto* window = dynamic_cast<WebWindow*>(app.window(label));
        // watched_ keeps one connection per label, so a later listen from the same window returns
        // here; windows that are not WebWindows are never watched.
        if (!window || !watched_.insert(label).second)
            return;
        // The WatchedPage belongs to the signal connection and is freed by its destroy notify; it
        // points at registry_, so the connection must not outlive this plugin.
        g_signal_connect_data(
            window->web_view(), "load-changed",
            G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent load, gpointer data) {
                auto* page = static_cast<WatchedPage*>(data);
                // Committed means the new page has replaced the old one, so the listeners are
                // cleared at that point rather than when loading starts.
                if (load == WEBKIT_LOAD_COMMITTED)
                    page->registry->forget_webview(page->label);
            }),
            new WatchedPage{&registry_, label},
            [](gpointer data, GClosure*) { delete static_cast<WatchedPage*>(data); },
            GConnectFlags{});
    }

    struct WatchedPage {
        EventRegistry* registry;
        std::string label;
    };

    EventRegistry registry_;
    std::set<std::string> watched_;
};

}  // namespace

void emit_to_page(App& app, const std::string& event, const nlohmann::ordered_json& payload) {
    if (auto* plugin = dynamic_cast<EventPlugin*>(app.plugin("event")))
        plugin->send(app, event, EventTarget{}, payload);
}

std::unique_ptr<Plugin> make_event_plugin() {
    return std::make_unique<EventPlugin>();
}

}  // namespace ostrel::framework
