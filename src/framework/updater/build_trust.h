#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace ostrel::framework::updater {

// What a build trusts beyond the system's certificate authorities, and where its update
// check goes beyond the manifest's endpoint. The shipped program links the empty answer
// (shipped_trust.cpp); only the end-to-end test build links one that adds its test
// authority, takes the local test server's port and may shorten the slow-download window
// (so that its test of a trickling server need not wait the full window).
struct BuildTrust {
    std::string extra_authority_pem;
    std::optional<std::uint16_t> endpoint_port;
    std::optional<std::chrono::milliseconds> slow_download_window;
};

BuildTrust build_trust();

}  // namespace ostrel::framework::updater
