#pragma once

#include <cstddef>
#include <string>

#include <webkit2/webkit2.h>

#include "framework/call_text.h"

namespace ostrel::framework {

class App;

// The command bridge between the page and the native side. Its page half, injected at
// document start into the top frame of our origin, defines the frozen global
// `window.__OSTREL__.invoke(command, args)` and `window.__OSTREL__.drawn()` (resolving once the
// window has drawn the page's latest frame); its native half checks the per-process key and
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

// The page half with `key` built in.
std::string bridge_page_script(const std::string& key);

}  // namespace ostrel::framework
