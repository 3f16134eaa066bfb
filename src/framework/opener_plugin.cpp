/*
 * Implements the "opener" plugin. Its page script turns a plain left click on a new-window link
 * with a web, mail or phone scheme into an open_url call. Its native side checks each requested
 * URL against the plugin's configured scope patterns, then passes it to GIO's default handler for
 * that URI. reveal_item_in_dir only checks its path argument and hands it to the platform layer.
 * Both commands reply through the Call with null or an error text, and handle returns false for
 * any other command name.
 */
#include "framework/opener_plugin.h"

#include <gio/gio.h>

#include "framework/app.h"
#include "platform/opener.h"

namespace ostrel::framework {

namespace {

// Reads a string argument; absent (after rejecting the call) when it is missing.
std::optional<std::string> text_arg(Call& call, const char* key) {
    // Only a JSON object payload holding a string under `key` passes. Anything else, such as
    // {"url": 5} or a non-JSON payload, has already been answered with an error when this returns
    // nothing, so callers must not reply again.
    const auto* args = std::get_if<nlohmann::json>(&call.payload);
    if (!args || !args->is_object() || !args->contains(key) || !(*args)[key].is_string()) {
        call.respond(false, std::string("missing string argument ") + key);
        return std::nullopt;
    }
    return (*args)[key].get<std::string>();
}

// Returns the error text on failure and nothing on success, the same shape reveal_item gives, so
// that `reply` serves both. When GIO fails without filling an error, a text naming the URI is used
// instead.
std::optional<std::string> open_with_default_handler(const std::string& uri) {
    GError* error = nullptr;
    if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error))
        return std::nullopt;
    std::string text = error ? error->message : "cannot open " + uri;
    g_clear_error(&error);
    return text;
}

class OpenerPlugin : public Plugin {
  public:
    std::string name() const override { return "opener"; }

    std::string page_script() const override {
        // A plain left click on a link meant for a new window goes to the system's handler.
        return R"JS((() => {
  if (window.top !== window || !window.__OSTREL__) return;
  const schemes = ["http:", "https:", "mailto:", "tel:"];
  window.addEventListener("click", (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.altKey || event.metaKey) return;
    const link = event.target instanceof Element ? event.target.closest("a[href]") : null;
    if (!link) return;
    const newWindow = link.target === "_blank" || event.ctrlKey || event.shiftKey;
    const url = new URL(link.href, location.href);
    if (!newWindow || !schemes.includes(url.protocol)) return;
    event.preventDefault();
    window.__OSTREL__.invoke("plugin:opener|open_url", { url: url.href });
  });
})();)JS";
    }

    bool handle(App& app, Call& call) override {
        if (call.command == "open_url") {
            auto url = text_arg(call, "url");
            if (!url)
                return true;
            // The URL is allowed when any scope pattern matches it, so an empty scope rejects
            // every URL.
            bool in_scope = false;
            for (const std::string& pattern : scope_of(app.context().plugin_scopes, "opener"))
                in_scope = in_scope || pattern_matches(pattern, *url);
            if (!in_scope) {
                call.respond(false, "Not allowed to open url " + *url);
                return true;
            }
            reply(call, open_with_default_handler(*url));
            return true;
        }
        if (call.command == "reveal_item_in_dir") {
            auto path = text_arg(call, "path");
            if (path)
                reply(call, platform::reveal_item(*path));
            return true;
        }
        return false;
    }

  private:
    static void reply(Call& call, const std::optional<std::string>& error) {
        if (error)
            call.respond(false, *error);
        else
            call.respond(true, nullptr);
    }
};

}  // namespace

std::unique_ptr<Plugin> make_opener_plugin() {
    return std::make_unique<OpenerPlugin>();
}

}  // namespace ostrel::framework
