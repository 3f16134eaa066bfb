/*
 * Checks the string-only path helpers and the base-folder lookup against tables of input and
 * expected result. normalize, join, resolve and the name-part readers get one row per case, and a
 * failing row is labelled with its input or its expected output. resolve_base_directory is checked
 * on a FolderEnvironment filled in by hand, so no real environment variable or home folder takes
 * part.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/plugins/base_directory.h"
#include "framework/plugins/path_ops.h"

using namespace ostrel::framework;

TEST(PathHelpersTest, NormalizeAndJoinAsNodeDoes) {
    // An empty path becomes "." and a trailing slash survives ("a/../" gives "./"). A ".." above
    // the root is dropped for an absolute path ("/../a") but kept for a relative one ("a/../.."
    // gives ".."). A backslash is not a separator.
    const std::pair<const char*, const char*> normalized[] = {
        {"", "."},
        {".", "."},
        {"./", "./"},
        {"..", ".."},
        {"/", "/"},
        {"//a//b/", "/a/b/"},
        {"/a/./b/../c", "/a/c"},
        {"/../a", "/a"},
        {"a/../..", ".."},
        {"a/../../b/", "../b/"},
        {"a/..", "."},
        {"a/../", "./"},
        {"./a/b", "a/b"},
        {"a\\b", "a\\b"},
    };
    for (const auto& [in, out] : normalized)
        EXPECT_EQ(path_ops::normalize(in), out) << in;

    // The rows fit joining the parts with "/" and normalizing the result: empty parts vanish, so
    // {"", ""} and no parts at all both give ".".
    const std::pair<std::vector<std::string>, const char*> joined[] = {
        {{}, "."},
        {{"", ""}, "."},
        {{"/a", "b", "../c"}, "/a/c"},
        {{"a", "/b"}, "a/b"},  // a later absolute part does not start over
        {{"a/", "", "b/"}, "a/b/"},
    };
    for (const auto& [parts, out] : joined)
        EXPECT_EQ(path_ops::join(parts), out) << out;
}

TEST(PathHelpersTest, ResolveStartsFromTheLastAbsolutePartOrTheFolder) {
    // The start is "/work/here" unless a part is absolute, and the last absolute part wins ("/z"
    // over "/x"). The result has no trailing slash ("/etc/" gives "/etc"), and four ".." from
    // /work/here stop at "/".
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{}, "/work/here"},     {{"a", "b/"}, "/work/here/a/b"}, {{"/x", "y", "/z", "w/.."}, "/z"},
        {{"../../../.."}, "/"}, {{"", "/etc/", ""}, "/etc"},
    };
    for (const auto& [parts, out] : cases)
        EXPECT_EQ(path_ops::resolve(parts, "/work/here"), out) << out;
}

TEST(PathHelpersTest, NamePartsOfAPath) {
    struct Case {
        const char* path;
        const char* dirname;
        const char* basename;
        const char* extname;
        bool absolute;
    };
    // dirname and basename ignore a trailing slash ("/a/b/" gives "/a" and "b"), and "//a" keeps
    // "//". extname runs from the last dot, but a leading dot alone is no extension (".bashrc"),
    // while a trailing dot is ".".
    const Case cases[] = {
        {"", ".", "", "", false},
        {"/", "/", "", "", true},
        {"/a/b.txt", "/a", "b.txt", ".txt", true},
        {"/a/b/", "/a", "b", "", true},
        {"a", ".", "a", "", false},
        {"//a", "//", "a", "", true},
        {".bashrc", ".", ".bashrc", "", false},
        {"x/archive.tar.gz", "x", "archive.tar.gz", ".gz", false},
        {"x/index.", "x", "index.", ".", false},
        {"x/..", "x", "..", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(path_ops::dirname(c.path), c.dirname) << c.path;
        EXPECT_EQ(path_ops::basename(c.path), c.basename) << c.path;
        EXPECT_EQ(path_ops::extname(c.path), c.extname) << c.path;
        EXPECT_EQ(path_ops::is_absolute(c.path), c.absolute) << c.path;
    }
    // A suffix is cut only from the end of the name: "txt" without its dot leaves "b.", and ".md"
    // changes nothing.
    EXPECT_EQ(path_ops::basename("/a/b.txt", ".txt"), "b");
    EXPECT_EQ(path_ops::basename("/a/b.txt", "txt"), "b.");
    EXPECT_EQ(path_ops::basename("/a/.txt", ".txt"), ".txt");  // never the whole name
    EXPECT_EQ(path_ops::basename("/a/b.txt", ".md"), "b.txt");
}

TEST(PathHelpersTest, BaseFoldersOfTheEnvironment) {
    FolderEnvironment env;
    env.home = "/home/u";
    env.config = "/home/u/.config";
    env.data = "/home/u/.local/share";
    env.cache = "/home/u/.cache";
    env.temp = "/tmp";
    env.executable_dir = "/opt/ostrel";
    env.identifier = "com.example.app";
    env.user_dirs[BaseDirectory::Download] = "/home/u/Downloads";

    // The App folders append the identifier to config, data or cache, and AppLog adds "logs" under
    // AppData. Executable falls back to home plus ".local/bin" until bin_home is set below.
    // Resource is executable_dir.
    const std::pair<BaseDirectory, std::optional<std::string>> cases[] = {
        {BaseDirectory::Home, "/home/u"},
        {BaseDirectory::AppConfig, "/home/u/.config/com.example.app"},
        {BaseDirectory::AppData, "/home/u/.local/share/com.example.app"},
        {BaseDirectory::AppLocalData, "/home/u/.local/share/com.example.app"},
        {BaseDirectory::AppCache, "/home/u/.cache/com.example.app"},
        {BaseDirectory::AppLog, "/home/u/.local/share/com.example.app/logs"},
        {BaseDirectory::Executable, "/home/u/.local/bin"},
        {BaseDirectory::Font, "/home/u/.local/share/fonts"},
        {BaseDirectory::Resource, "/opt/ostrel"},
        {BaseDirectory::Download, "/home/u/Downloads"},
        {BaseDirectory::Audio, std::nullopt},    // the user's folder settings name none
        {BaseDirectory::Runtime, std::nullopt},  // no XDG_RUNTIME_DIR
    };
    for (const auto& [directory, folder] : cases)
        EXPECT_EQ(resolve_base_directory(directory, env), folder) << base_directory_name(directory);

    env.bin_home = "/home/u/bin";
    EXPECT_EQ(resolve_base_directory(BaseDirectory::Executable, env), "/home/u/bin");

    // Numbers run from 1 (Audio) to 23 (Template); 0, 24 and -1 give no directory.
    EXPECT_EQ(base_directory_from_number(1), BaseDirectory::Audio);
    EXPECT_EQ(base_directory_from_number(23), BaseDirectory::Template);
    EXPECT_EQ(base_directory_name(BaseDirectory::Template), std::string("Template"));
    for (long long out_of_range : {0LL, 24LL, -1LL})
        EXPECT_FALSE(base_directory_from_number(out_of_range)) << out_of_range;
}
