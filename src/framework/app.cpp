/*
 * Builds and runs the application around a GLib main loop. Builder merges the built-in plugins
 * with the program's own, where the same name replaces in place, then constructs App, starts the
 * plugins and only then opens the display; on failure it cleans up and returns null. App::run
 * schedules on_ready as the loop's first event, which creates the web context, asset scheme,
 * windows and setup hook, then runs until request_exit quits the loop. Page calls reach dispatch,
 * which sends allowed plugin keys to their plugin and everything else to the program's invoke
 * hook. Every exit path goes through clean_up, which runs once, and then _exit.
 */
#include "framework/app.h"

#include <unistd.h>

#include <algorithm>

#include <cstdio>

#include <gtk/gtk.h>

#include "framework/asset_scheme.h"
#include "framework/fatal.h"
#include "framework/ipc_bridge.h"
#include "framework/plugins/builtin_plugins.h"
#include "framework/relaunch.h"
#include "framework/web_window.h"

namespace ostrel::framework {

// Holds the GLib and WebKit objects behind the header's opaque pointer; the destructor drops only
// the main loop's reference.
struct App::Loop {
    GMainLoop* main_loop = nullptr;
    WebKitWebContext* web_context = nullptr;
    std::unique_ptr<CommandBridge> bridge;

    Loop() = default;
    // Not copyable: a copy would drop the same main loop reference twice.
    Loop(const Loop&) = delete;
    Loop& operator=(const Loop&) = delete;
    ~Loop() {
        if (main_loop)
            g_main_loop_unref(main_loop);
    }
};

App::App(AppContext context, std::vector<std::unique_ptr<Plugin>> plugins, Hooks hooks)
    : context_(std::move(context)),
      plugins_(std::move(plugins)),
      hooks_(std::move(hooks)),
      loop_(std::make_unique<Loop>()) {
    process_image();  // read before anything could replace the executable
    loop_->main_loop = g_main_loop_new(nullptr, FALSE);
    // This one bridge is created before any window exists and is shared by every window that
    // on_ready creates.
    loop_->bridge = std::make_unique<CommandBridge>(*this);
}

App::~App() = default;

Window* App::window(std::string_view label) {
    // Only alive windows count; the first alive window with that label wins, and null means none.
    for (auto& w : windows_)
        if (w->alive() && w->label() == label)
            return w.get();
    return nullptr;
}

std::vector<Window*> App::windows() {
    std::vector<Window*> out;
    for (auto& w : windows_)
        if (w->alive())
            out.push_back(w.get());
    return out;
}

Plugin* App::plugin(std::string_view name) {
    for (auto& p : plugins_)
        if (p->name() == name)
            return p.get();
    return nullptr;
}

std::optional<std::string> App::start_plugins() {
    for (auto& p : plugins_) {
        const std::string name = p->name();
        // A plugin without a section in the configuration is started with a null JSON value.
        const nlohmann::ordered_json config = context_.plugin_config.contains(name)
                                                  ? context_.plugin_config[name]
                                                  : nlohmann::ordered_json();
        // The first error stops the loop, so later plugins are never started; for example a plugin
        // x returning "e" yields "plugin x failed to start: e".
        if (auto error = p->start(*this, config))
            return "plugin " + name + " failed to start: " + *error;
    }
    return std::nullopt;
}

bool App::request_exit(int code) {
    // Before run, or after the loop has returned, nothing changes, including exit_code_.
    if (!loop_running_)
        return false;
    exit_code_ = code;
    g_main_loop_quit(loop_->main_loop);
    return true;
}

void App::add_exit_hook(std::function<void()> hook) {
    exit_hooks_.push_back(std::move(hook));
}

void App::clean_up() {
    // The guard matters because exit_now, restart and a failed build can each call this, and
    // plugins must be told only once.
    if (cleaned_up_)
        return;
    cleaned_up_ = true;
    // Order: plugins in registration order, then exit hooks in the order they were added, then
    // every window still alive is hidden.
    for (auto& p : plugins_)
        p->on_exit(*this);
    for (auto& hook : exit_hooks_)
        hook();
    for (Window* w : windows())
        w->hide();
}

void App::exit_now(int code) {
    clean_up();
    // _exit skips stdio's flushing, so buffered output is written here first.
    std::fflush(nullptr);
    // Straight out: the web processes and GTK are not torn down by static destructors.
    _exit(code);
}

void App::restart() {
    clean_up();
    start_again(process_image());  // the process ends whether or not it started
    std::fflush(nullptr);
    // Exit code 0 is used whatever start_again did.
    _exit(0);
}

std::string App::page_scripts() const {
    std::string out;
    for (const auto& p : plugins_) {
        std::string script = p->page_script();
        // Empty scripts are skipped; each other script is wrapped in newlines so the end of one
        // never joins the start of the next.
        if (!script.empty())
            out += "\n" + script + "\n";
    }
    return out;
}

void App::emit_window_event(Window& window, WindowEvent& event) {
    // Every handler sees the event, in the order the handlers were added, before the exit check.
    for (auto& handler : hooks_.window_event_handlers)
        handler(*this, window, event);
    // Exit is requested with 0 once a destroy leaves no alive window.
    if (event.kind() == WindowEventKind::Destroyed && windows().empty())
        request_exit(0);
}

void App::dispatch(const std::string& key, Call call) {
    // The responder is kept apart from call, so the not-found replies below do not depend on what
    // a handler did to call.
    const Responder respond = call.respond;
    // Only plugin keys go through the allowed-commands check for the calling window's label; the
    // program's own commands go straight to the invoke hook.
    if (auto plugin_key = parse_plugin_key(key)) {
        if (!admits(context_.allowed_commands, key, call.window_label))
            return respond(false, key + " not allowed on window \"" + call.window_label + "\"");
        Plugin* target = plugin(plugin_key->plugin);
        // The plugin sees only the command part of the key, not the plugin name.
        call.command = plugin_key->command;
        // An unknown plugin and a plugin that declines the command give the same not-found reply.
        if (!target || !target->handle(*this, call))
            respond(false, "Command " + key + " not found");
        return;
    }
    // Without an invoke hook every non-plugin key is answered as not found.
    if (!hooks_.invoke || !hooks_.invoke(*this, call))
        respond(false, "Command " + key + " not found");
}

namespace {

void set_default_icon(const std::optional<RgbaImage>& icon) {
    // An absent or malformed icon leaves GTK's default icon untouched.
    if (!icon || !icon->well_formed())
        return;
    GBytes* bytes = g_bytes_new(icon->rgba.data(), icon->rgba.size());
    // RGBA with alpha at 8 bits per channel, so each row is width times 4 bytes, for example 64
    // bytes for a 16-pixel-wide icon.
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, icon->width,
                                                  icon->height, icon->width * 4);
    // The pixbuf holds its own reference to the bytes and GTK to the pixbuf, so both local
    // references can be dropped right away.
    gtk_window_set_default_icon(pixbuf);
    g_object_unref(pixbuf);
    g_bytes_unref(bytes);
}

}  // namespace

void App::page_replaced(const std::string& label) {
    // Every plugin is told, in registration order, with the window's label.
    for (auto& p : plugins_)
        p->on_page_gone(*this, label);
}

void App::on_ready() {
    set_default_icon(context_.default_window_icon);
    // One web context is shared by all windows, using the document-viewer cache model.
    loop_->web_context = webkit_web_context_new();
    webkit_web_context_set_cache_model(loop_->web_context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    // The scheme must be registered before any window is created, since windows load their pages
    // from it.
    register_asset_scheme(loop_->web_context, context_);
    // Windows are created in configuration order, each sharing the web context and the bridge.
    for (const WindowConfig& config : context_.windows)
        windows_.push_back(
            std::make_unique<WebWindow>(*this, config, loop_->web_context, *loop_->bridge));
    if (hooks_.setup)
        if (auto error = hooks_.setup(*this))
            fatal("Failed to setup app: error encountered during setup hook: " + *error);
}

void App::run() {
    // A one-shot source at high priority: on_ready is the first thing the loop does, and
    // G_SOURCE_REMOVE keeps it from running again.
    g_idle_add_full(
        G_PRIORITY_HIGH,
        [](gpointer self) {
            static_cast<App*>(self)->on_ready();
            return G_SOURCE_REMOVE;
        },
        this, nullptr);
    // Set before the loop runs, so request_exit from on_ready or the setup hook takes effect.
    loop_running_ = true;
    g_main_loop_run(loop_->main_loop);
    loop_running_ = false;
    // The exit code is the one given to request_exit, or 0 when the loop ended some other way.
    exit_now(exit_code_);
}

Builder& Builder::plugin(std::unique_ptr<Plugin> plugin) {
    // A later plugin of the same name replaces the earlier one.
    for (auto& existing : plugins_)
        if (existing->name() == plugin->name()) {
            // The replacement keeps the earlier plugin's place in the order.
            existing = std::move(plugin);
            return *this;
        }
    plugins_.push_back(std::move(plugin));
    return *this;
}

Builder& Builder::setup(SetupHook hook) {
    hooks_.setup = std::move(hook);
    return *this;
}

Builder& Builder::on_window_event(WindowEventHandler handler) {
    hooks_.window_event_handlers.push_back(std::move(handler));
    return *this;
}

Builder& Builder::invoke_handler(InvokeHandler handler) {
    hooks_.invoke = std::move(handler);
    return *this;
}

std::unique_ptr<App> Builder::build(AppContext context, std::string& error) {
    // The built-in plugins come first; a program plugin of the same name replaces one.
    std::vector<std::unique_ptr<Plugin>> plugins = builtin_plugins();
    // Each program plugin replaces a built-in of its name in that built-in's position, otherwise
    // it is appended; for example built-ins [a, b] with program plugins [b', c] give [a, b', c].
    for (auto& plugin : plugins_) {
        auto same = std::find_if(plugins.begin(), plugins.end(),
                                 [&](const auto& p) { return p->name() == plugin->name(); });
        if (same != plugins.end())
            *same = std::move(plugin);
        else
            plugins.push_back(std::move(plugin));
    }
    // Plugins first: a second start hands over to the running instance and ends there,
    // without ever needing a display.
    auto app = std::make_unique<App>(std::move(context), std::move(plugins), std::move(hooks_));
    std::optional<std::string> failure = app->start_plugins();
    // A plugin failure skips opening the display entirely.
    if (!failure && !gtk_init_check(nullptr, nullptr))
        failure = "cannot open the display";
    if (failure) {
        error = *failure;
        // Plugins let go of what they hold (the single-instance name); the application is
        // left alive, since a plugin's thread may still be winding down as the process ends.
        app->clean_up();
        static_cast<void>(app.release());
        return nullptr;
    }
    return app;
}

}  // namespace ostrel::framework
