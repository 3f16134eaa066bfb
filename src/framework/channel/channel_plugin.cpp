#include "framework/channel/channel_plugin.h"

namespace ostrel::framework {

namespace {

// Each channel has a random id, so that a message meant for a page that has since been
// reloaded never reaches a channel of the new page. Messages carry their index and are
// handed on in that order; the message `null` ends the channel.
constexpr const char* kPageScript = R"JS((() => {
  if (window.top !== window || location.protocol !== "ostrel:" || location.host !== "localhost")
    return;
  const open = new Map();
  const newId = () =>
    Array.from(crypto.getRandomValues(new Uint8Array(16)), (b) => b.toString(16).padStart(2, "0")).join("");
  class Channel {
    constructor(onmessage) {
      Object.defineProperty(this, "__channel__", { value: newId(), enumerable: true });
      open.set(this.__channel__, { handler: onmessage || (() => {}), next: 0, arrived: new Map() });
    }
    set onmessage(handler) {
      const entry = open.get(this.__channel__);
      if (entry) entry.handler = handler;
    }
    get onmessage() {
      const entry = open.get(this.__channel__);
      return entry ? entry.handler : undefined;
    }
    toJSON() {
      return { __channel__: this.__channel__ };
    }
  }
  const deliver = (id, index, text) => {
    const entry = open.get(id);
    if (!entry) return;
    entry.arrived.set(index, text);
    while (entry.arrived.has(entry.next)) {
      const message = entry.arrived.get(entry.next);
      entry.arrived.delete(entry.next);
      entry.next += 1;
      if (message === null) {
        open.delete(id);
        return;
      }
      try {
        entry.handler(JSON.parse(message));
      } catch (error) {
        console.error(error);
      }
    }
  };
  Object.defineProperty(window, "__OSTREL_CHANNEL__", {
    value: Object.freeze({ Channel, deliver }),
    enumerable: false,
    configurable: false,
    writable: false,
  });
})();)JS";

class ChannelPlugin : public Plugin {
  public:
    std::string name() const override { return "channel"; }
    std::string page_script() const override { return kPageScript; }
};

}  // namespace

std::unique_ptr<Plugin> make_channel_plugin() {
    return std::make_unique<ChannelPlugin>();
}

}  // namespace ostrel::framework
