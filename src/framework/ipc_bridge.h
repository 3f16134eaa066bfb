#pragma once

#include <cstddef>
#include <string>

#include <webkit2/webkit2.h>

namespace ostrel::framework {

class App;

// The command bridge between the page and the native side. Its page half, injected at
// document start into the top frame of our origin, defines the frozen global
// `window.__OSTREL__.invoke(command, args)`; its native half checks the per-process key and
// the page's origin, routes the call through the App and sends back an envelope
// {ok, value} / {ok:false, error} that the page half unwraps.
class CommandBridge {
  public:
    explicit CommandBridge(App& app);

    // Adds the page half (and the plugins' page scripts) to the web view's content and
    // listens for its messages. `label` names the window that owns the view.
    void install(WebKitWebView* view, const std::string& label);

    // Handles one message; public for the signal trampoline.
    void on_message(WebKitWebView* view, const std::string& label, JSCValue* message,
                    WebKitScriptMessageReply* reply);

  private:
    App& app_;
    std::string key_;
};

// The longest call the bridge takes, in bytes of its JSON text (a byte body as a list of
// numbers, e.g. a PNG of 1 MiB as some 3.6 MB): longer ones are refused from their length,
// before they are read, so that no call holds the main thread for long (the longest taken,
// two million zero bytes, takes well under a second to cross and read).
inline constexpr std::size_t kMaxCallBytes = 4 << 20;

// Why a longer call is refused.
std::string call_size_refusal();

// The page half with `key` built in.
std::string bridge_page_script(const std::string& key);

}  // namespace ostrel::framework
