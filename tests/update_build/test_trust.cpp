#include <cstdlib>
#include <string_view>

#include "framework/updater/build_trust.h"

namespace ostrel::update_test {
std::string_view test_authority_pem();
}

namespace ostrel::framework::updater {

// The end-to-end test build: trusts its throw-away authority besides the system's, asks the
// local test server on the port the test gives, and takes the slow-download window the
// test gives (milliseconds).
BuildTrust build_trust() {
    BuildTrust trust{std::string(update_test::test_authority_pem()), std::nullopt, std::nullopt};
    if (const char* port = std::getenv("OSTREL_UPDATE_TEST_PORT")) {
        const long value = std::strtol(port, nullptr, 10);
        if (value > 0 && value < 65536)
            trust.endpoint_port = static_cast<std::uint16_t>(value);
    }
    if (const char* window = std::getenv("OSTREL_UPDATE_TEST_SLOW_WINDOW_MS")) {
        const long value = std::strtol(window, nullptr, 10);
        if (value > 0)
            trust.slow_download_window = std::chrono::milliseconds(value);
    }
    return trust;
}

}  // namespace ostrel::framework::updater
