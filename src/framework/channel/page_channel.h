#pragma once

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "framework/call.h"

namespace ostrel::framework {

class App;

// The native end of a channel that the page passed in a call's arguments (the page's
// `new __OSTREL_CHANNEL__.Channel()`, sent as {"__channel__": "<id>"}). Messages reach the
// page's handler in the order sent; the page learns the channel's end when the last holder
// of this object lets it go. Main thread only.
class PageChannel {
  public:
    // The channel named by the call's argument `key`; null, after rejecting the call, when
    // the argument is not a channel.
    static std::shared_ptr<PageChannel> from_argument(App& app, Call& call, const char* key);

    PageChannel(App& app, std::string window_label, std::string id);
    ~PageChannel();
    PageChannel(const PageChannel&) = delete;
    PageChannel& operator=(const PageChannel&) = delete;

    void send(const nlohmann::ordered_json& message);
    // Calls `then` once every message sent so far has been handed to the page (at once
    // when none is on its way).
    void when_delivered(std::function<void()> then);

  private:
    struct Delivery;
    void post(const std::string& text_literal);

    App& app_;
    std::string window_label_;
    std::string id_;
    unsigned long long next_index_ = 0;
    std::shared_ptr<Delivery> delivery_;
};

}  // namespace ostrel::framework
