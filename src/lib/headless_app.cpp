/*
 * Implements the windowless application handle over the build identity, process exit and the
 * platform opener.
 */
#include "lib/headless_app.h"

#include <cstdlib>

#include "app_identity.h"
#include "platform/opener.h"

namespace ostrel::lib {

std::string HeadlessApp::package_version() const {
    return identity::kVersion;
}

void HeadlessApp::restart() {
    std::exit(0);
}

std::optional<std::string> HeadlessApp::open_folder(const std::string& path) {
    return platform::open_folder(path);
}

std::optional<std::string> HeadlessApp::reveal_item(const std::string& path) {
    // Passes RevealWait::AskTheBusFirst, whereas RunningApp relies on reveal_item's default.
    return platform::reveal_item(path, platform::RevealWait::AskTheBusFirst);
}

}  // namespace ostrel::lib
