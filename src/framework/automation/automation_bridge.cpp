/*
 * Gives the page an "automation" plugin: a script injected into each page, and a command handler
 * on the native side. The script runs only in the top frame. It numbers elements it hands out
 * ("e1", "e2", …) in a map, and exposes a frozen, non-writable global with helpers for WebDriver's
 * wire form, locator lookup, user-like clicks and typing. On the native side, handle dispatches on
 * call.command. Five commands answer with window data, a stderr log line or plugin info. "execute"
 * is refused. Any other command returns false without responding.
 */
#include <cstdio>

#include <gtk/gtk.h>

#include "framework/app.h"
#include "framework/automation/automation.h"
#include "framework/automation/webdriver.h"
#include "framework/web_window.h"

namespace ostrel::framework {

namespace {

// The page half: element references and the user-like actions WebDriver asks for.
constexpr const char* kPageScript = R"JS((() => {
  if (window.top !== window) return;
  const KEY = "element-6066-11e4-a52e-4f735466cecf";
  const elements = new Map();
  let next = 0;
  const error = (name, message) => Object.assign(new Error(message), { webdriverError: name });
  const ref = (element) => {
    for (const [id, known] of elements) if (known === element) return id;
    const id = `e${++next}`;
    elements.set(id, element);
    return id;
  };
  const get = (id) => {
    const element = elements.get(id);
    if (!element) throw error("no such element", `no element ${id}`);
    if (!element.isConnected) throw error("stale element reference", `element ${id} is gone`);
    return element;
  };
  const toWire = (value, seen = new Set()) => {
    if (value === undefined || value === null || typeof value === "function") return null;
    if (value instanceof Element) return { [KEY]: ref(value) };
    if (typeof value !== "object") return value;
    if (seen.has(value)) throw error("javascript error", "the result refers to itself");
    seen.add(value);
    if (Array.isArray(value) || value instanceof NodeList || value instanceof HTMLCollection)
      return Array.from(value, (item) => toWire(item, seen));
    const out = {};
    for (const key of Object.keys(value)) out[key] = toWire(value[key], seen);
    return out;
  };
  const fromWire = (value) => {
    if (Array.isArray(value)) return value.map(fromWire);
    if (value && typeof value === "object") {
      if (typeof value[KEY] === "string") return get(value[KEY]);
      const out = {};
      for (const key of Object.keys(value)) out[key] = fromWire(value[key]);
      return out;
    }
    return value;
  };
  const failure = (e) =>
    e && e.webdriverError
      ? { error: e.webdriverError, message: e.message }
      : { error: "javascript error", message: String(e && e.message !== undefined ? e.message : e) };
  const find = (rootId, using, selector, many) => {
    const root = rootId ? get(rootId) : document;
    let found;
    if (using === "css selector") found = Array.from(root.querySelectorAll(selector));
    else if (using === "tag name") found = Array.from(root.getElementsByTagName(selector));
    else if (using === "xpath") {
      const result = document.evaluate(selector, root, null, XPathResult.ORDERED_NODE_SNAPSHOT_TYPE, null);
      found = [];
      for (let i = 0; i < result.snapshotLength; i++) found.push(result.snapshotItem(i));
    } else if (using === "link text" || using === "partial link text")
      found = Array.from(root.querySelectorAll("a")).filter((a) =>
        using === "link text" ? a.innerText.trim() === selector : a.innerText.includes(selector));
    else throw error("invalid argument", `unsupported locator strategy ${using}`);
    if (many) return found;
    if (!found.length) throw error("no such element", `no element matches ${selector}`);
    return found[0];
  };
  const click = (id) => {
    const element = get(id);
    element.scrollIntoView({ block: "center", inline: "center" });
    const box = element.getBoundingClientRect();
    const at = { bubbles: true, cancelable: true, composed: true, button: 0, view: window,
                 clientX: box.left + box.width / 2, clientY: box.top + box.height / 2 };
    element.dispatchEvent(new PointerEvent("pointerdown", { ...at, buttons: 1, pointerType: "mouse", isPrimary: true }));
    element.dispatchEvent(new MouseEvent("mousedown", { ...at, buttons: 1 }));
    // Focus as a mouse press does: a focus ring here would only show after keyboard focus.
    if (typeof element.focus === "function") element.focus({ focusVisible: false });
    element.dispatchEvent(new PointerEvent("pointerup", { ...at, pointerType: "mouse", isPrimary: true }));
    element.dispatchEvent(new MouseEvent("mouseup", at));
    element.click();
    return null;
  };
  const key = (element, name) => {
    for (const type of ["keydown", "keyup"])
      element.dispatchEvent(new KeyboardEvent(type, { key: name, code: name, bubbles: true, cancelable: true }));
  };
  const type = (id, text) => {
    const element = get(id);
    element.focus();
    for (const ch of text) {
      if (ch === "\uE007" || ch === "\uE006") { key(element, "Enter"); continue; }
      if (ch >= "\uE000" && ch <= "\uF8FF") continue;
      if (element instanceof HTMLInputElement || element instanceof HTMLTextAreaElement) {
        const proto = element instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
        Object.getOwnPropertyDescriptor(proto, "value").set.call(element, element.value + ch);
        element.dispatchEvent(new Event("input", { bubbles: true }));
      } else {
        document.execCommand("insertText", false, ch);
      }
    }
    element.dispatchEvent(new Event("change", { bubbles: true }));
    return null;
  };
  Object.defineProperty(window, "__OSTREL_AUTOMATION__", {
    value: Object.freeze({ toWire, fromWire, failure, error, find, click, get, type }),
    enumerable: false, configurable: false, writable: false,
  });
})();)JS";

// Builds one entry of get_window_states. is_visible and is_minimized give optionals, and a state
// the window cannot report counts as false.
nlohmann::ordered_json window_state(Window& window) {
    nlohmann::ordered_json state;
    state["label"] = window.label();
    state["visible"] = window.is_visible().value_or(false);
    state["minimized"] = window.is_minimized().value_or(false);
    return state;
}

// A logged message as one line: a text as it is, any other value as its JSON.
std::string log_text(const Payload& payload) {
    // A payload that is not a JSON object, such as a plain string or a missing argument, logs an
    // empty "[page] " line.
    const auto* args = std::get_if<nlohmann::json>(&payload);
    if (!args || !args->is_object())
        return "";
    // Example: {"message":"hi"} logs hi, {"message":{"a":1}} logs {"a":1}, and {"level":2} with no
    // message logs the whole object {"level":2}.
    const auto message = args->find("message");
    // dump(-1) keeps the text on one line, and the replace handler swaps invalid UTF-8 instead of
    // throwing out of the handler.
    const nlohmann::json& shown = message == args->end() ? *args : *message;
    return shown.is_string() ? shown.get<std::string>()
                             : shown.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Answers the page's state queries. handle returns true once it has responded to a command it
// knows, and false to leave the call unanswered here.
class AutomationBridge : public Plugin {
  public:
    std::string name() const override { return "automation"; }
    std::string page_script() const override { return kPageScript; }

    // Each recognised command responds exactly once, always with success except "execute".
    bool handle(App& app, Call& call) override {
        const std::string& command = call.command;
        if (command == "list_windows") {
            auto labels = nlohmann::ordered_json::array();
            for (Window* w : app.windows())
                labels.push_back(w->label());
            call.respond(true, labels);
        } else if (command == "get_active_window_label") {
            // A null JSON value reaches the page when the app has no windows.
            call.respond(true, active_label(app));
        } else if (command == "get_window_states") {
            auto states = nlohmann::ordered_json::array();
            for (Window* w : app.windows())
                states.push_back(window_state(*w));
            call.respond(true, states);
        } else if (command == "log_frontend") {
            // stderr keeps page logs apart from stdout, and the "[page]" prefix marks their
            // source.
            std::fprintf(stderr, "[page] %s\n", log_text(call.payload).c_str());
            call.respond(true, nullptr);
        } else if (command == "debug_plugin") {
            nlohmann::ordered_json info;
            info["plugin"] = name();
            // The window count is a size_t, stored as a JSON number.
            info["windows"] = app.windows().size();
            call.respond(true, info);
        } else if (command == "execute") {
            // Scripts reach the page from the endpoint directly; the page cannot run code
            // through this command.
            call.respond(false, "scripts are run by the automation endpoint");
        } else {
            // Returned without responding, so the call stays open for whatever handles unknown
            // commands.
            return false;
        }
        return true;
    }

  private:
    // Only a WebWindow has a GTK window to ask about activity, so other windows are skipped in the
    // first pass. If none is active, the first window's label is used whatever its type, and null
    // is used when there are none.
    static nlohmann::ordered_json active_label(App& app) {
        for (Window* w : app.windows()) {
            auto* web = dynamic_cast<WebWindow*>(w);
            if (web && gtk_window_is_active(web->gtk_window()))
                return w->label();
        }
        auto all = app.windows();
        return all.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(all[0]->label());
    }
};

}  // namespace

// The bridge keeps no state of its own, so each call makes a fresh, independent plugin.
std::unique_ptr<Plugin> make_automation_bridge() {
    return std::make_unique<AutomationBridge>();
}

}  // namespace ostrel::framework
