/*
 * Registers the "path" plugin's commands. Each command reads its arguments through PluginArgs,
 * hands them to the path_ops text functions and returns the result as JSON. Only resolve_directory
 * and resolve look outside the arguments: the first maps a base folder number to a real folder for
 * this app and process, the second starts from the process's current directory. The single-string
 * commands share one registration helper.
 */
#include <unistd.h>

#include <cstdlib>

#include "framework/app.h"
#include "framework/plugins/base_directory.h"
#include "framework/plugins/builtin_plugins.h"
#include "framework/plugins/command_plugin.h"
#include "framework/plugins/path_ops.h"

namespace ostrel::framework {

namespace {

// With a null buffer and size 0, getcwd allocates a buffer big enough for the path, which the
// caller must free, so the text is copied out before the free.
std::string current_directory() {
    char* cwd = getcwd(nullptr, 0);
    if (!cwd)
        throw CommandFailure("cannot read the current folder");
    std::string out = cwd;
    std::free(cwd);
    return out;
}

// The "directory" argument must be an integer. A number that base_directory_from_number does not
// map is rejected with the usual invalid-args failure for that key.
BaseDirectory directory_arg(const PluginArgs& args) {
    const std::int64_t number = args.integer("directory");
    if (auto directory = base_directory_from_number(number))
        return *directory;
    throw args.invalid("directory",
                       "expected a base folder number from 1 to 23, got " + std::to_string(number));
}

class PathPlugin final : public CommandPlugin {
  public:
    PathPlugin() : CommandPlugin("path") {
        command("resolve_directory", [](App& app, const Call&, const PluginArgs& args) {
            const BaseDirectory directory = directory_arg(args);
            // The folder can be unknown on this system, which fails naming the folder rather than
            // returning an empty path.
            auto folder = resolve_base_directory(
                directory, FolderEnvironment::of_process(app.context().identifier));
            if (!folder)
                throw CommandFailure(std::string("the ") + base_directory_name(directory) +
                                     " folder is not known on this system");
            const auto path = args.optional_text("path");
            // With "path", for example "logs/a.txt", the result is what path_ops::join makes of
            // the folder and that path; without "path" it is the folder itself.
            return nlohmann::ordered_json(path ? path_ops::join({*folder, *path}) : *folder);
        });
        command("resolve", [](App&, const Call&, const PluginArgs& args) {
            // The current directory is read on every call, so a change of directory between calls
            // is seen.
            return nlohmann::ordered_json(
                path_ops::resolve(args.texts("paths"), current_directory()));
        });
        text_command("normalize", path_ops::normalize);
        command("join", [](App&, const Call&, const PluginArgs& args) {
            return nlohmann::ordered_json(path_ops::join(args.texts("paths")));
        });
        text_command("dirname", path_ops::dirname);
        text_command("extname", path_ops::extname);
        command("basename", [](App&, const Call&, const PluginArgs& args) {
            return nlohmann::ordered_json(
                path_ops::basename(args.text("path"), args.optional_text("ext").value_or("")));
        });
        command("is_absolute", [](App&, const Call&, const PluginArgs& args) {
            return nlohmann::ordered_json(path_ops::is_absolute(args.text("path")));
        });
    }

  private:
    // normalize, dirname and extname each take one string_view and share this wrapper, which reads
    // "path". basename takes a second argument and cannot be stored as this pointer type, so it
    // has its own lambda.
    void text_command(const std::string& name, std::string (*op)(std::string_view)) {
        command(name, [op](App&, const Call&, const PluginArgs& args) {
            return nlohmann::ordered_json(op(args.text("path")));
        });
    }
};

}  // namespace

std::unique_ptr<Plugin> make_path_plugin() {
    return std::make_unique<PathPlugin>();
}

}  // namespace ostrel::framework
