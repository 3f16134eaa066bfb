/*
 * Maps the page's numbers for well-known folders to paths on this system. A number is first
 * checked against the name table, whose order must follow the BaseDirectory enum from 1. The
 * folder is then computed from a FolderEnvironment snapshot, which of_process fills from GLib and
 * the XDG variables. Per-application folders are the identifier joined below a base folder. A
 * folder whose inputs are empty resolves to absent rather than to a relative path.
 */
#include "framework/plugins/base_directory.h"

#include <glib.h>

#include "framework/plugins/path_ops.h"
#include "framework/relaunch.h"

namespace ostrel::framework {

namespace {

// Indexed by enum value minus one, so 1 (Audio) is entry 0 and 23 (Template) is the last entry; a
// new enum member needs its name at the matching place.
constexpr const char* kNames[] = {
    "Audio",  "Cache",   "Config",     "Data", "LocalData", "Document", "Download",     "Picture",
    "Public", "Video",   "Resource",   "Temp", "AppConfig", "AppData",  "AppLocalData", "AppCache",
    "AppLog", "Desktop", "Executable", "Font", "Home",      "Runtime",  "Template",
};

// Turns the empty text, which stands for an unknown folder, into absent.
std::optional<std::string> known(const std::string& folder) {
    return folder.empty() ? std::nullopt : std::optional(folder);
}

// Absent when either part is empty, so a missing identifier never makes AppData equal to the bare
// data folder.
std::optional<std::string> below(const std::string& folder, const std::string& name) {
    if (folder.empty() || name.empty())
        return std::nullopt;
    return path_ops::join({folder, name});
}

}  // namespace

// Accepts 1 up to the table size, 23 entries. Values 0, negatives and 24 give absent, so the cast
// below only produces declared members.
std::optional<BaseDirectory> base_directory_from_number(long long number) {
    if (number < 1 || number > static_cast<long long>(std::size(kNames)))
        return std::nullopt;
    return static_cast<BaseDirectory>(number);
}

// Expects a declared member: the lookup itself does no range check.
const char* base_directory_name(BaseDirectory directory) {
    return kNames[static_cast<int>(directory) - 1];
}

std::optional<std::string> resolve_base_directory(BaseDirectory directory,
                                                  const FolderEnvironment& env) {
    switch (directory) {
        case BaseDirectory::Cache:
            return known(env.cache);
        case BaseDirectory::Config:
            return known(env.config);
        case BaseDirectory::Data:
        case BaseDirectory::LocalData:
            return known(env.data);
        case BaseDirectory::Resource:
            return known(env.executable_dir);
        case BaseDirectory::Temp:
            return known(env.temp);
        case BaseDirectory::AppConfig:
            return below(env.config, env.identifier);
        case BaseDirectory::AppData:
        case BaseDirectory::AppLocalData:
            return below(env.data, env.identifier);
        case BaseDirectory::AppCache:
            return below(env.cache, env.identifier);
        case BaseDirectory::AppLog:
            // With identifier "com.x" this joins "com.x/logs" below the data folder; an empty
            // identifier passes "" and so gives absent through `below`.
            return below(env.data, env.identifier.empty() ? "" : env.identifier + "/logs");
        case BaseDirectory::Executable:
            // XDG_BIN_HOME wins when it is set; otherwise the folder is .local/bin below home, or
            // absent when home is unknown.
            return env.bin_home.empty() ? below(env.home, ".local/bin") : known(env.bin_home);
        case BaseDirectory::Font:
            return below(env.data, "fonts");
        case BaseDirectory::Home:
            return known(env.home);
        case BaseDirectory::Runtime:
            return known(env.runtime);
        // The remaining kinds are the user folders (Audio, Document, Download, Picture, Public,
        // Video, Desktop, Template), found only when of_process recorded them.
        default: {
            auto found = env.user_dirs.find(directory);
            return found == env.user_dirs.end() ? std::nullopt : known(found->second);
        }
    }
}

FolderEnvironment FolderEnvironment::of_process(const std::string& identifier) {
    FolderEnvironment env;
    env.home = g_get_home_dir();
    env.config = g_get_user_config_dir();
    env.data = g_get_user_data_dir();
    env.cache = g_get_user_cache_dir();
    // GLib falls back to the cache folder; only the variable names the real run-time folder.
    if (const char* runtime = g_getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/')
        env.runtime = runtime;
    env.temp = g_get_tmp_dir();
    // Only absolute values are taken; a relative value leaves bin_home empty.
    if (const char* bin = g_getenv("XDG_BIN_HOME"); bin && bin[0] == '/')
        env.bin_home = bin;
    // Resource resolves to the folder that holds the running executable.
    env.executable_dir = path_ops::dirname(process_image().executable);
    env.identifier = identifier;
    const std::pair<BaseDirectory, GUserDirectory> user_dirs[] = {
        {BaseDirectory::Audio, G_USER_DIRECTORY_MUSIC},
        {BaseDirectory::Document, G_USER_DIRECTORY_DOCUMENTS},
        {BaseDirectory::Download, G_USER_DIRECTORY_DOWNLOAD},
        {BaseDirectory::Picture, G_USER_DIRECTORY_PICTURES},
        {BaseDirectory::Public, G_USER_DIRECTORY_PUBLIC_SHARE},
        {BaseDirectory::Video, G_USER_DIRECTORY_VIDEOS},
        {BaseDirectory::Desktop, G_USER_DIRECTORY_DESKTOP},
        {BaseDirectory::Template, G_USER_DIRECTORY_TEMPLATES},
    };
    // GLib gives null for a user folder the settings do not name. Such kinds stay out of the map
    // and resolve to absent.
    for (const auto& [directory, glib_name] : user_dirs)
        if (const char* folder = g_get_user_special_dir(glib_name))
            env.user_dirs[directory] = folder;
    return env;
}

}  // namespace ostrel::framework
