// A stand-in for a desktop panel's tray watcher on the session bus, for end-to-end runs:
// prints "ready" once it holds the watcher name, then "registered <service> <sender>" for each tray
// icon that registers. With --announce N, each SIGUSR1 makes it announce its host N times (a
// chatty panel) and print "announced N", and each SIGUSR2 print "queries <n>", how often the
// tray icons asked whether a host is there.
// Usage: fake-tray-host [--no-host] [--announce N]
#include <glib-unix.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/fake_tray_host.h"

namespace {

struct Announcer {
    ostrel::testing::FakeTrayHost* host;
    std::size_t times = 0;
};

}  // namespace

int main(int argc, char** argv) {
    bool with_host = true;
    Announcer announcer{nullptr};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--no-host")
            with_host = false;
        else if (arg == "--announce" && i + 1 < argc)
            announcer.times = std::strtoul(argv[++i], nullptr, 10);
    }
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (bus == nullptr) {
        std::fprintf(stderr, "fake-tray-host: no session bus\n");
        return 1;
    }
    ostrel::testing::FakeTrayHost host(bus, with_host);
    announcer.host = &host;
    host.on_registration = [](const std::string& registration) {
        std::printf("registered %s\n", registration.c_str());
        std::fflush(stdout);
    };
    g_unix_signal_add(
        SIGUSR1,
        [](gpointer data) -> gboolean {
            auto* a = static_cast<Announcer*>(data);
            a->host->announce_host(a->times);
            std::printf("announced %zu\n", a->times);
            std::fflush(stdout);
            return G_SOURCE_CONTINUE;
        },
        &announcer);
    g_unix_signal_add(
        SIGUSR2,
        [](gpointer data) -> gboolean {
            std::printf("queries %zu\n", static_cast<Announcer*>(data)->host->host_queries());
            std::fflush(stdout);
            return G_SOURCE_CONTINUE;
        },
        &announcer);
    while (!host.owns_name()) {
        g_main_context_iteration(nullptr, TRUE);
    }
    std::printf("ready\n");
    std::fflush(stdout);
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    g_main_loop_run(loop);
}
