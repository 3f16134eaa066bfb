// A process that runs the single-instance guard in a given folder, for the guard's tests.
// Usage: single_instance_probe <folder> <hand-over timeout ms> [more arguments]
// Prints its outcome; as the running (or unguarded) instance it then prints one line per
// second start ("second-start", the folder and the arguments, tab-separated) until SIGTERM.
#include <glib-unix.h>
#include <glib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "framework/single_instance.h"

using ostrel::framework::SingleInstanceGuard;

int main(int argc, char** argv) {
    if (argc < 3) {
        return 2;
    }
    const auto paths = ostrel::framework::instance_paths(argv[1], "com.fenmarsh.ostrel");
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    // Before anything is printed, so that a test's SIGTERM always ends the loop cleanly.
    g_unix_signal_add(
        SIGTERM,
        [](gpointer data) {
            g_main_loop_quit(static_cast<GMainLoop*>(data));
            return G_SOURCE_REMOVE;
        },
        loop);
    SingleInstanceGuard guard(paths, [](const ostrel::framework::SecondStart& start) {
        std::string line = "second-start\t" + start.folder;
        for (const std::string& argument : start.arguments) {
            line += "\t" + argument;
        }
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    });
    ostrel::framework::SecondStart start{std::filesystem::current_path().string(), {}};
    for (int i = 0; i < argc; ++i) {
        start.arguments.emplace_back(argv[i]);
    }
    const auto outcome = guard.start(start, std::chrono::milliseconds(std::stoi(argv[2])));
    const char* names[] = {"running", "handed-over", "unguarded"};
    std::printf("%s\n", names[static_cast<int>(outcome)]);
    std::fflush(stdout);
    if (outcome == SingleInstanceGuard::Outcome::HandedOver) {
        return 0;
    }
    g_main_loop_run(loop);
    guard.release();
    g_main_loop_unref(loop);
    return 0;
}
