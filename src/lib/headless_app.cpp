#include "lib/headless_app.h"

#include <cstdlib>

#include "app_identity.h"

namespace ostrel::lib {

std::string HeadlessApp::package_version() const {
    return identity::kVersion;
}

void HeadlessApp::restart() {
    std::exit(0);
}

std::optional<std::string> HeadlessApp::open_folder(const std::string&) {
    return "no file manager without the application";
}

std::optional<std::string> HeadlessApp::reveal_item(const std::string&) {
    return "no file manager without the application";
}

}  // namespace ostrel::lib
