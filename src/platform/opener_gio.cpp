#include "platform/opener.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <memory>

#include <gio/gio.h>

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

// Asks the session's file manager to select the item; false when no such service answers.
bool show_items_over_dbus(const std::string& uri) {
    GError* raw = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw);
    ErrorPtr bus_error(raw);
    if (!bus)
        return false;
    GVariantBuilder uris;
    g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
    g_variant_builder_add(&uris, "s", uri.c_str());
    raw = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
        "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(ass)", &uris, ""), nullptr,
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &raw);
    ErrorPtr call_error(raw);
    g_object_unref(bus);
    if (!reply)
        return false;
    g_variant_unref(reply);
    return true;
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

std::optional<std::string> reveal_item(const std::string& path) {
    Item item;
    if (auto failure = existing_item(path, item))
        return failure;
    if (show_items_over_dbus(item.uri))
        return std::nullopt;
    return open_folder(fs::path(item.path).parent_path().string());
}

}  // namespace ostrel::platform
