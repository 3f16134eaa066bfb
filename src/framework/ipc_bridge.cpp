/*
 * Connects web views to the app's commands. install puts a script into the top frame of the
 * application's own pages that defines window.__OSTREL__, and registers two message handlers that
 * can reply. Calls go through on_message, which checks the page's origin, reads the posted JSON
 * text with the bridge's random key, and dispatches to App with a responder writing through a
 * ReplyChannel. Drawn marks go to reply_after_drawn_frame. The page parses each reply envelope
 * itself and resolves or rejects from its ok field.
 */
#include "framework/ipc_bridge.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "framework/app.h"
#include "framework/call_text.h"
#include "framework/drawn_frame.h"
#include "framework/origin.h"
#include "framework/random_token.h"

namespace ostrel::framework {

namespace {

// This name, the "::ostrel" signal detail in install and window.webkit.messageHandlers.ostrel in
// the page script must stay the same.
constexpr const char* kHandlerName = "ostrel";
// The page asks when the window has drawn what it painted, before a call that holds the window.
constexpr const char* kDrawnHandlerName = "ostrelDrawn";

// One pending page call's reply; used once, released when the last holder goes.
class ReplyChannel {
  public:
    // Takes its own references so the reply can be answered after the signal handler has returned;
    // the destructor drops them.
    ReplyChannel(JSCContext* context, WebKitScriptMessageReply* reply)
        : context_(JSC_CONTEXT(g_object_ref(context))),
          reply_(webkit_script_message_reply_ref(reply)) {}
    ~ReplyChannel() {
        webkit_script_message_reply_unref(reply_);
        g_object_unref(context_);
    }
    ReplyChannel(const ReplyChannel&) = delete;
    ReplyChannel& operator=(const ReplyChannel&) = delete;

    void send(bool ok, const nlohmann::ordered_json& value) {
        // Only the first send or fail reaches the page. Any later answer is dropped, such as the
        // error sent after a command that had already responded and then threw.
        if (sent_)
            return;
        sent_ = true;
        // The envelope is written around the value's own text: copying the value into an
        // envelope object first would build the whole reply twice.
        std::string text = ok ? R"({"ok":true,"value":)" : R"({"ok":false,"error":)";
        // A reply of true with [1,2] becomes {"ok":true,"value":[1,2]}. Non-ASCII stays as UTF-8
        // and invalid UTF-8 is replaced.
        text += value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        text += '}';
        // Sent as text and parsed in the page: handing over a built object lets the engine
        // reorder a record's keys on the way, and records promise their key order.
        JSCValue* js = jsc_value_new_string(context_, text.c_str());
        webkit_script_message_reply_return_value(reply_, js);
        g_object_unref(js);
    }

    void fail(const char* text) {
        if (sent_)
            return;
        sent_ = true;
        // This rejects the page's posted promise directly, without an envelope, and invoke passes
        // that rejection on as its own.
        webkit_script_message_reply_return_error_message(reply_, text);
    }

  private:
    JSCContext* context_;
    WebKitScriptMessageReply* reply_;
    bool sent_ = false;
};

// Per-view data for the call handler, deleted by the signal's destroy notify when the handler is
// disconnected.
struct Installed {
    CommandBridge* bridge;
    WebKitWebView* view;
    std::string label;
};

gboolean on_script_message(WebKitUserContentManager*, JSCValue* message,
                           WebKitScriptMessageReply* reply, gpointer user_data) {
    auto* installed = static_cast<Installed*>(user_data);
    installed->bridge->on_message(installed->view, installed->label, message, reply);
    // TRUE marks the message as handled; the reply is answered, at once or later, through the
    // ReplyChannel.
    return TRUE;
}

gboolean on_drawn_message(WebKitUserContentManager*, JSCValue* message,
                          WebKitScriptMessageReply* reply, gpointer user_data) {
    auto* view = static_cast<WebKitWebView*>(user_data);
    const char* uri = webkit_web_view_get_uri(view);
    if (!uri || !is_own_origin(uri)) {
        webkit_script_message_reply_return_error_message(
            reply, "calls are accepted from the application's own pages only");
        return TRUE;
    }
    // A non-string message gives an empty mark, which cannot be read as a colour, so the reply is
    // answered at once.
    gchar* mark = jsc_value_is_string(message) ? jsc_value_to_string(message) : nullptr;
    reply_after_drawn_frame(view, jsc_value_get_context(message), reply, mark ? mark : "");
    g_free(mark);
    return TRUE;
}

}  // namespace

// Each bridge gets a fresh random key, which is written into the page script; read_call_text
// refuses a call whose text does not carry it.
CommandBridge::CommandBridge(App& app) : app_(app), key_(random_token()) {}

void CommandBridge::install(WebKitWebView* view, const std::string& label) {
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
    const std::string source = bridge_page_script(key_) + app_.page_scripts();
    // The script runs at document start, in the top frame only, on pages under kOrigin; other
    // pages get no __OSTREL__.
    const std::string own_pages = std::string(kOrigin) + "/*";
    const gchar* const allow_list[] = {own_pages.c_str(), nullptr};
    WebKitUserScript* script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);

    webkit_user_content_manager_register_script_message_handler_with_reply(content, kHandlerName,
                                                                           nullptr);
    auto* installed = new Installed{this, view, label};
    g_signal_connect_data(
        content, "script-message-with-reply-received::ostrel", G_CALLBACK(on_script_message),
        installed, [](gpointer data, GClosure*) { delete static_cast<Installed*>(data); },
        GConnectFlags(0));

    webkit_user_content_manager_register_script_message_handler_with_reply(
        content, kDrawnHandlerName, nullptr);
    g_signal_connect(content, "script-message-with-reply-received::ostrelDrawn",
                     G_CALLBACK(on_drawn_message), view);
}

void CommandBridge::on_message(WebKitWebView* view, const std::string& label, JSCValue* message,
                               WebKitScriptMessageReply* reply) {
    // Created first so that each refusal below answers the reply through the same once-only
    // channel.
    auto channel = std::make_shared<ReplyChannel>(jsc_value_get_context(message), reply);
    const char* uri = webkit_web_view_get_uri(view);
    if (!uri || !is_own_origin(uri))
        return channel->fail("calls are accepted from the application's own pages only");

    // The bridge posts its call as JSON text: the engine hands a string over in one piece,
    // where a large array (a byte body, an image's bytes) would cross element by element. The
    // page may post anything else too: a value the engine cannot write as JSON gives no text.
    gchar* text =
        jsc_value_is_string(message) ? jsc_value_to_string(message) : jsc_value_to_json(message, 0);
    // The text is null when the posted value cannot be written as JSON. A string is taken as the
    // call text as it stands, and any other value as compact JSON, which must still carry the key.
    if (!text)
        return channel->fail("the call cannot be written as JSON");
    auto call = read_call_text(text, key_);
    g_free(text);
    if (auto* refusal = std::get_if<std::string>(&call))
        return channel->fail(refusal->c_str());
    auto& [command, payload] = std::get<CallText>(call);

    // Nothing a call throws may reach the event loop: it ends the call, not the program.
    try {
        // The responder holds a reference to the channel, so the channel outlives on_message for
        // as long as the Call's responder does, for commands that answer later.
        app_.dispatch(command, Call{command, std::move(payload), label,
                                    [channel](bool ok, const nlohmann::ordered_json& value) {
                                        channel->send(ok, value);
                                    }});
    } catch (const std::exception& e) {
        // This reaches the page only if the command had not already responded before throwing.
        channel->send(false, "Command " + command + " failed: " + e.what());
    }
}

// The key, the limit and the refusal text are spliced into the script. The key and the refusal
// text go between double quotes as they are, so they must not hold a double quote, backslash or
// line break.
std::string bridge_page_script(const std::string& key) {
    // Byte arguments are checked twice before they are copied. First, byteLength times 2 is the
    // shortest their text can be, one digit and a comma per byte. Then the exact length adds 2, 3
    // or 4 per byte. Against the limit of 4,194,304, a million zero bytes count 2,000,000 and
    // pass, while 2,200,000 bytes fail the first check at 4,400,000. The drawn marks cycle through
    // 200 colours, the first being 1,254,37.
    return R"JS((() => {
  if (window.top !== window || location.protocol !== "ostrel:" || location.host !== "localhost")
    return;
  const key = ")JS" +
           key + R"JS(";
  const maxLength = )JS" +
           std::to_string(kMaxCallBytes) + R"JS(;
  const tooLong = ")JS" +
           call_size_refusal() + R"JS(";
  const handler = window.webkit.messageHandlers.ostrel;
  const post = handler.postMessage.bind(handler);
  const drawnHandler = window.webkit.messageHandlers.ostrelDrawn;
  const postDrawn = drawnHandler.postMessage.bind(drawnHandler);
  const parse = JSON.parse;
  const stringify = JSON.stringify;
  const message = (command, args) => {
    if (args instanceof ArrayBuffer) args = new Uint8Array(args);
    if (ArrayBuffer.isView(args)) {
      // The length of the call's text, counted before the bytes are copied into it: each byte
      // is its digits and a comma.
      if (args.byteLength * 2 > maxLength) throw tooLong;
      const bytes = new Uint8Array(args.buffer, args.byteOffset, args.byteLength);
      let length = 0;
      for (const b of bytes) length += b < 10 ? 2 : b < 100 ? 3 : 4;
      if (length > maxLength) throw tooLong;
      return { key, command, bytes: Array.from(bytes) };
    }
    return { key, command, args: args === undefined ? {} : args };
  };
  let replied = false;
  const invoke = (command, args) => {
    try {
      const text = stringify(message(String(command), args));
      // Counted in UTF-16 units: its UTF-8 form is at least as long.
      if (text.length > maxLength) throw tooLong;
      return post(text).then((reply) => {
        const envelope = parse(reply);
        // The start-up benchmark reads when the page got its first reply.
        if (!replied) performance.mark("ostrel:first-reply");
        replied = true;
        return envelope.ok ? envelope.value : Promise.reject(envelope.error);
      });
    } catch (error) {
      return Promise.reject(error);
    }
  };
  // Resolves once the window shows what the page painted before it (or gave up waiting): the
  // page paints a mark of its own colour into its top-left pixel, over its state, and the native
  // side answers once the display holds that colour there.
  let marks = 0;
  const drawn = () => {
    marks = (marks % 200) + 1;
    const colour = [marks, 255 - marks, (marks * 37) % 256];
    const mark = document.createElement("div");
    mark.style.cssText = "position:fixed;left:0;top:0;width:1px;height:1px;pointer-events:none;z-index:2147483647;background:rgb(" + colour.join(",") + ")";
    document.documentElement.append(mark);
    const done = () => mark.remove();
    return postDrawn(colour.join(",")).then(done, done);
  };
  Object.defineProperty(window, "__OSTREL__", {
    value: Object.freeze({ invoke, drawn }),
    enumerable: false,
    configurable: false,
    writable: false,
  });
})();
)JS";
}

}  // namespace ostrel::framework
