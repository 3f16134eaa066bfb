#pragma once

#include <map>
#include <optional>
#include <string>

namespace ostrel::framework {

// The page's numbers for the well-known folders.
enum class BaseDirectory {
    Audio = 1,
    Cache,
    Config,
    Data,
    LocalData,
    Document,
    Download,
    Picture,
    Public,
    Video,
    Resource,
    Temp,
    AppConfig,
    AppData,
    AppLocalData,
    AppCache,
    AppLog,
    Desktop,
    Executable,
    Font,
    Home,
    Runtime,
    Template,
};

std::optional<BaseDirectory> base_directory_from_number(long long number);
const char* base_directory_name(BaseDirectory directory);

// What the folders are made from; empty texts are folders the system does not know.
struct FolderEnvironment {
    std::string home;
    std::string config;  // XDG base folders, already defaulted
    std::string data;
    std::string cache;
    std::string runtime;
    std::string temp;
    std::string bin_home;  // XDG_BIN_HOME, when set
    std::string executable_dir;
    std::string identifier;
    std::map<BaseDirectory, std::string> user_dirs;  // from the user's folder settings

    // This process's folders as GLib reports them.
    static FolderEnvironment of_process(const std::string& identifier);
};

// The folder, or absent when the system has none of that kind.
std::optional<std::string> resolve_base_directory(BaseDirectory directory,
                                                  const FolderEnvironment& env);

}  // namespace ostrel::framework
