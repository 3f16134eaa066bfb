/*
 * Assembles and starts the application. It registers plugins, the setup hook, the window-event
 * handler and the page-call handler on a builder. It then builds the application context on a
 * large-stack thread, builds the app from it and runs its event loop. Page calls reach the command
 * table through invoke_command, which wraps the framework app in a RunningApp for each call.
 */
#include "lib/run.h"

#include "framework/app.h"
#include "framework/automation/automation.h"
#include "framework/fatal.h"
#include "framework/opener_plugin.h"
#include "framework/single_instance_plugin.h"
#include "framework/updater/updater_plugin.h"
#include "lib/app_context.h"
#include "lib/app_shell.h"
#include "lib/automation_port.h"
#include "lib/context_thread.h"
#include "lib/invoke_handler.h"
#include "lib/running_app.h"
#include "lib/window_events.h"

namespace ostrel::lib {

namespace {

// Routes a page call of the program's own commands to the dispatcher.
bool invoke_command(framework::App& app, framework::Call& call) {
    // A fresh handle for each call, holding only a reference to app.
    RunningApp handle(app);
    // The responder is copied into the lambda below, which splits each Reply into the framework's
    // ok flag and value.
    framework::Responder respond = call.respond;
    return invoke_handler({call.command, std::move(call.payload),
                           [respond](Reply reply) { respond(reply.ok, reply.value); }},
                          handle);
}

}  // namespace

void run() {
    framework::Builder builder;
    builder.plugin(framework::make_single_instance_plugin(
        [](framework::App& app, const framework::SecondStart& second) {
            on_second_instance(app_shell(app), second.arguments, second.folder);
        }));
    // The automation bridge and endpoint are added only when the environment names a port.
    if (auto port = automation_port_from_environment()) {
        builder.plugin(framework::make_automation_bridge());
        builder.plugin(framework::make_automation_endpoint(*port));
    }
    builder.plugin(framework::make_opener_plugin());
    builder.plugin(framework::make_updater_plugin());
    builder.setup([](framework::App& app) { return setup_app(app_shell(app)); });
    builder.on_window_event(handle_window_event);
    builder.invoke_handler(invoke_command);

    // The context must exist before builder.build, which takes it over by move.
    framework::AppContext context =
        build_on_context_thread([] { return build_app_context(framework::embedded_assets()); });

    std::string error;
    std::unique_ptr<framework::App> app = builder.build(std::move(context), error);
    // A build failure ends the process through fatal, with the builder's error text.
    if (!app)
        framework::fatal("error while running the application: " + error);
    app->run();
}

}  // namespace ostrel::lib
