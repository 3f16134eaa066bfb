#include "platform/opener.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>

#include <gio/gio.h>

#include "platform/session_bus.h"
#include "platform/spawn.h"

namespace fs = std::filesystem;

namespace ostrel::platform {
namespace {

struct GErrorFree {
    void operator()(GError* e) const { g_error_free(e); }
};
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GFree {
    void operator()(gchar* p) const { g_free(p); }
};
using GTextPtr = std::unique_ptr<gchar, GFree>;

// The absolute form of a path that names something, links included; else why not.
std::optional<std::string> absolute_existing(const std::string& path, std::string& out) {
    if (path.empty())
        return "the path is empty";
    if (path.find('\0') != std::string::npos)
        return "nul byte found in provided data";
    std::error_code ec;
    out = fs::absolute(path, ec).string();
    if (ec)
        return os_error_text(ec.value());
    struct stat info {};
    if (lstat(out.c_str(), &info) != 0)
        return os_error_text(errno);
    return std::nullopt;
}

// The absolute path of an existing item and its file URI; else why not.
struct Item {
    std::string path;
    std::string uri;
};
std::optional<std::string> existing_item(const std::string& path, Item& item) {
    if (auto failure = absolute_existing(path, item.path))
        return failure;
    GError* raw = nullptr;
    GTextPtr text(g_filename_to_uri(item.path.c_str(), nullptr, &raw));
    ErrorPtr error(raw);
    if (!text)
        return std::string(error->message);
    item.uri = text.get();
    return std::nullopt;
}

constexpr const char* kFileManager = "org.freedesktop.FileManager1";
// How long the bus daemon may take to say whether a file manager is there; it answers at once.
constexpr int kBusQueryMs = 2000;
// How long a file manager may take to show the item before its folder opens instead: long
// enough for one that the bus starts first.
constexpr int kShowItemsMs = 10000;

// Asks the bus daemon (never the file manager itself) something about the file manager's name.
bool bus_daemon_says(GDBusConnection* bus, const char* method, GVariant* parameters,
                     const std::function<bool(GVariant*)>& read) {
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
        parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, kBusQueryMs, nullptr, nullptr);
    if (!reply)
        return false;
    const bool said = read(reply);
    g_variant_unref(reply);
    return said;
}

// Whether a file manager runs on the bus or can be started by it.
bool file_manager_present(GDBusConnection* bus) {
    const auto owned = [](GVariant* reply) {
        gboolean has = FALSE;
        g_variant_get(reply, "(b)", &has);
        return has != FALSE;
    };
    const auto activatable = [](GVariant* reply) {
        GVariantIter* names = nullptr;
        g_variant_get(reply, "(as)", &names);
        const gchar* name = nullptr;
        bool found = false;
        while (!found && g_variant_iter_next(names, "&s", &name))
            found = g_strcmp0(name, kFileManager) == 0;
        g_variant_iter_free(names);
        return found;
    };
    return bus_daemon_says(bus, "NameHasOwner", g_variant_new("(s)", kFileManager), owned) ||
           bus_daemon_says(bus, "ListActivatableNames", nullptr, activatable);
}

// What a ShowItems answer needs: the item's folder, opened when the file manager fails.
struct PendingShow {
    std::string uri;
    std::string folder;
};

void on_show_items_answer(GObject* bus, GAsyncResult* result, gpointer data) {
    std::unique_ptr<PendingShow> pending(static_cast<PendingShow*>(data));
    GError* raw = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &raw);
    ErrorPtr error(raw);
    if (reply) {
        g_variant_unref(reply);
        return;
    }
    const auto fallback = open_folder(pending->folder);
    // No file manager on the bus is the common case, not worth a line unless the folder fails.
    if (!fallback && g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN))
        return;
    g_message("the file manager did not show %s (%s); %s %s", pending->uri.c_str(), error->message,
              fallback ? "could not open its folder either:" : "opened its folder",
              fallback ? fallback->c_str() : pending->folder.c_str());
}

// Asks the session's file manager to select the item without waiting for its answer (a busy
// or hung one, or a stopped bus, must not hold the caller); false when there is no session
// bus, or, when `ask_first`, no file manager on it. Should the call fail (no file manager) or
// not be answered in time, the folder opens then.
bool show_items_over_dbus(const Item& item, bool ask_first) {
    GError* raw = nullptr;
    GDBusConnection* bus = session_bus(&raw);
    ErrorPtr bus_error(raw);
    if (!bus)
        return false;
    const bool present = !ask_first || file_manager_present(bus);
    if (present) {
        GVariantBuilder uris;
        g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
        g_variant_builder_add(&uris, "s", item.uri.c_str());
        g_dbus_connection_call(bus, kFileManager, "/org/freedesktop/FileManager1", kFileManager,
                               "ShowItems", g_variant_new("(ass)", &uris, ""), nullptr,
                               G_DBUS_CALL_FLAGS_NONE, kShowItemsMs, nullptr, &on_show_items_answer,
                               new PendingShow{item.uri, fs::path(item.path).parent_path()});
        // On its way before the caller goes on: a tool may exit right after.
        g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    }
    g_object_unref(bus);
    return present;
}

}  // namespace

std::optional<std::string> open_folder(const std::string& path) {
    Item folder;
    if (auto failure = existing_item(path, folder))
        return failure;
    GError* raw = nullptr;
    const bool launched = g_app_info_launch_default_for_uri(folder.uri.c_str(), nullptr, &raw);
    ErrorPtr error(raw);
    if (!launched)
        return std::string(error->message);
    return std::nullopt;
}

std::optional<std::string> reveal_item(const std::string& path, RevealWait wait) {
    Item item;
    if (auto failure = existing_item(path, item))
        return failure;
    if (show_items_over_dbus(item, wait == RevealWait::AskTheBusFirst))
        return std::nullopt;
    return open_folder(fs::path(item.path).parent_path().string());
}

}  // namespace ostrel::platform
