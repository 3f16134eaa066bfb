// A stand-in for a desktop panel's tray watcher on the session bus, for end-to-end runs:
// prints "ready" once it holds the watcher name, then "registered <service> <sender>" for each tray
// icon that registers. Usage: fake-tray-host [--no-host]
#include <cstdio>
#include <string>

#include "support/fake_tray_host.h"

int main(int argc, char** argv) {
    const bool with_host = !(argc > 1 && std::string(argv[1]) == "--no-host");
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (bus == nullptr) {
        std::fprintf(stderr, "fake-tray-host: no session bus\n");
        return 1;
    }
    ostrel::testing::FakeTrayHost host(bus, with_host);
    host.on_registration = [](const std::string& registration) {
        std::printf("registered %s\n", registration.c_str());
        std::fflush(stdout);
    };
    while (!host.owns_name()) {
        g_main_context_iteration(nullptr, TRUE);
    }
    std::printf("ready\n");
    std::fflush(stdout);
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    g_main_loop_run(loop);
}
