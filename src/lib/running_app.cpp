/*
 * Implements the application handle over a live framework app: version and restart go through the
 * app, while folder opening and revealing go through the platform opener.
 */
#include "lib/running_app.h"

#include "platform/opener.h"

namespace ostrel::lib {

std::string RunningApp::package_version() const {
    return app_.context().package.version.to_string();
}

void RunningApp::restart() {
    app_.restart();
}

std::optional<std::string> RunningApp::open_folder(const std::string& path) {
    return platform::open_folder(path);
}

std::optional<std::string> RunningApp::reveal_item(const std::string& path) {
    return platform::reveal_item(path);
}

}  // namespace ostrel::lib
