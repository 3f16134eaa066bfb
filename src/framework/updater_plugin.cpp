/*
 * Answers the updater commands without any update client: check always responds null, the three
 * download and install commands are refused, and any other command is left unhandled by returning
 * false.
 */
#include "framework/updater_plugin.h"

namespace ostrel::framework {

namespace {

class UpdaterPlugin : public Plugin {
  public:
    std::string name() const override { return "updater"; }

    bool handle(App&, Call& call) override {
        if (call.command == "check") {
            call.respond(true, nullptr);
            return true;
        }
        if (call.command == "download" || call.command == "install" ||
            call.command == "download_and_install") {
            call.respond(false, "no update has been offered");
            return true;
        }
        return false;
    }
};

}  // namespace

std::unique_ptr<Plugin> make_updater_plugin() {
    return std::make_unique<UpdaterPlugin>();
}

}  // namespace ostrel::framework
