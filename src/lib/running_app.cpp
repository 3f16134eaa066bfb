#include "lib/running_app.h"

namespace ostrel::lib {

std::string RunningApp::package_version() const {
    return app_.context().package.version.to_string();
}

void RunningApp::restart() {
    app_.restart();
}

std::optional<std::string> RunningApp::open_folder(const std::string&) {
    return "the file manager opener is not available yet";
}

std::optional<std::string> RunningApp::reveal_item(const std::string&) {
    return "the file manager opener is not available yet";
}

}  // namespace ostrel::lib
