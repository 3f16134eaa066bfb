/*
 * Native end of a page channel. from_argument takes the channel id from a call's argument, send
 * turns each message into a JavaScript string literal, and post runs a script that hands it to the
 * page's deliver with the id and the next index. A shared Delivery counts scripts still being
 * evaluated and runs the when_delivered callbacks once that count falls to zero.
 */
#include "framework/channel/page_channel.h"

#include <vector>

#include <webkit2/webkit2.h>

#include "framework/app.h"
#include "framework/web_window.h"

namespace ostrel::framework {

namespace {

constexpr const char* kMarker = "__channel__";

// Ids are the page's random hex texts: nothing else is ever written into a script.
bool valid_id(const std::string& id) {
    // The page makes its ids from 16 random bytes, two lowercase hex digits each, so 32
    // characters. Anything else is refused because the id is spliced between quotes in the script.
    if (id.empty() || id.size() > 64)
        return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

}  // namespace

// Messages on their way to the page; shared with WebKit's completion callbacks, which may
// come after the channel is gone.
struct PageChannel::Delivery {
    int pending = 0;
    std::vector<std::function<void()>> waiting;

    void delivered() {
        if (--pending > 0)
            return;
        // The list is moved out before the callbacks run, so a callback that calls when_delivered
        // or send again adds to a fresh list instead of the one being walked.
        auto ready = std::move(waiting);
        waiting.clear();
        for (auto& then : ready)
            then();
    }
};

std::shared_ptr<PageChannel> PageChannel::from_argument(App& app, Call& call, const char* key) {
    const auto* args = std::get_if<nlohmann::json>(&call.payload);
    if (args && args->is_object() && args->contains(key)) {
        const nlohmann::json& value = (*args)[key];
        if (value.is_object() && value.contains(kMarker) && value[kMarker].is_string() &&
            valid_id(value[kMarker].get<std::string>()))
            return std::make_shared<PageChannel>(app, call.window_label,
                                                 value[kMarker].get<std::string>());
    }
    call.respond(false, std::string("invalid args `") + key + "` for command `" + call.command +
                            "`: expected a channel");
    return nullptr;
}

PageChannel::PageChannel(App& app, std::string window_label, std::string id)
    : app_(app),
      window_label_(std::move(window_label)),
      id_(std::move(id)),
      delivery_(std::make_shared<Delivery>()) {}

PageChannel::~PageChannel() {
    post("null");  // the end: the page forgets the channel after the last message
}

void PageChannel::send(const nlohmann::ordered_json& message) {
    const std::string text = message.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
    // This takes two passes. First the message becomes JSON with non-ASCII escaped and invalid
    // UTF-8 replaced. Then that text becomes a JSON string, which is also a valid JavaScript
    // literal: {"a":1} becomes "{\"a\":1}", which deliver parses back.
    post(nlohmann::json(text).dump(-1, ' ', true));
}

void PageChannel::when_delivered(std::function<void()> then) {
    if (delivery_->pending == 0)
        return then();
    delivery_->waiting.push_back(std::move(then));
}

void PageChannel::post(const std::string& text_literal) {
    auto* window = dynamic_cast<WebWindow*>(app_.window(window_label_));
    const std::string script = "window.__OSTREL_CHANNEL__ && window.__OSTREL_CHANNEL__.deliver(\"" +
                               id_ + "\", " + std::to_string(next_index_++) + ", " + text_literal +
                               ");";
    // Without a view, nothing is evaluated and pending is not raised, so when_delivered does not
    // wait for this message.
    if (!window || !window->web_view())
        return;
    ++delivery_->pending;
    webkit_web_view_evaluate_javascript(
        window->web_view(), script.c_str(), -1, nullptr, nullptr, nullptr,
        [](GObject* view, GAsyncResult* result, gpointer data) {
            // The callback owns a heap copy of the shared pointer, which keeps Delivery alive past
            // the channel until every evaluation has finished. A failed evaluation still counts as
            // delivered.
            auto* delivery = static_cast<std::shared_ptr<Delivery>*>(data);
            JSCValue* value =
                webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
            if (value)
                g_object_unref(value);
            (*delivery)->delivered();
            delete delivery;
        },
        new std::shared_ptr<Delivery>(delivery_));
}

}  // namespace ostrel::framework
