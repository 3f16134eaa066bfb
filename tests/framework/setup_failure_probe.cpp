// Starts the application with a setup hook that fails, for the end-to-end tests: the process
// must abort with the setup error after the main window exists.
#include <cstdio>

#include "framework/app.h"
#include "framework/fatal.h"
#include "lib/app_context.h"

using namespace ostrel;

int main() {
    framework::Builder builder;
    builder.setup([](framework::App& app) -> std::optional<std::string> {
        std::printf("main window before the hook: %s\n", app.window("main") ? "yes" : "no");
        std::fflush(stdout);
        return "the probe's hook failed";
    });
    std::string error;
    auto app = builder.build(lib::build_app_context(framework::embedded_assets()), error);
    if (!app)
        framework::fatal(error);
    app->run();
}
