// The command dispatcher and its argument reader, fed as the page feeds them: a command name,
// a line break, then the arguments as JSON text (a raw byte body when they are not JSON).
// No program can start here (PATH is an empty folder), the discard command's file removal is
// swapped for one that keeps every file, and side files go to a scratch folder: a found input
// never changes the machine.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "git/discard/discard.h"
#include "input/json_input.h"
#include "lib/discard_target_reader.h"
#include "lib/invoke_handler.h"

using namespace ostrel;

namespace {

struct Restarted {};

class FakeApp : public lib::AppHandle {
  public:
    std::string package_version() const override { return "0.0.0"; }
    [[noreturn]] void restart() override { throw Restarted{}; }
    std::optional<std::string> open_folder(const std::string&) override { return std::nullopt; }
    std::optional<std::string> reveal_item(const std::string&) override { return std::nullopt; }
};

// Says every untracked entry was moved aside while touching nothing on disk.
platform::Removal keep_file(const std::string&, const std::string&, const std::string&) {
    return {platform::Removal::Outcome::Removed, {}};
}

lib::CommandTable harmless_table() {
    lib::CommandTable table = lib::command_table();
    table["discard_working_tree_files"] = [](const lib::ArgReader& args, lib::AppHandle&) {
        const std::string target_path = args.text("targetPath");
        const auto targets = args.record("targets", lib::read_discard_targets);
        return std::optional(lib::Reply{
            true, to_json(git::discard_working_tree_files(target_path, targets, keep_file))});
    };
    return table;
}

}  // namespace

// A scratch folder for this run: an empty bin/ as the only PATH entry, and the runtime folder
// where the diff command writes its side files. Removed when the run ends.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("ostrel-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(scratch / "bin");
    std::filesystem::create_directories(scratch / "runtime");
    std::filesystem::permissions(scratch / "runtime", std::filesystem::perms::owner_all);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(scratch, ignored);
    });
    setenv("PATH", (scratch / "bin").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (scratch / "runtime").c_str(), 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const lib::CommandTable table = harmless_table();
    static FakeApp app;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t newline = input.find('\n');
    const std::string command = input.substr(0, newline);
    const std::string args_text = newline == std::string::npos ? "{}" : input.substr(newline + 1);

    // Read as the bridge reads a call's arguments.
    lib::CallPayload payload;
    try {
        payload = input::parse_json(args_text);
    } catch (const input::JsonInputError&) {
        payload = std::vector<std::uint8_t>(args_text.begin(), args_text.end());
    }
    int replies = 0;
    try {
        lib::dispatch(table,
                      {command, std::move(payload),
                       [&](lib::Reply reply) {
                           ++replies;
                           (void)reply.value.dump();
                       }},
                      app);
    } catch (const Restarted&) {
        ++replies;  // relaunch_app: the process would be replaced
    }
    if (replies > 1)
        std::abort();
    return 0;
}
