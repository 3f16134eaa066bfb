#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/app_context.h"
#include "framework/updater/http_fetch.h"
#include "framework/updater/install.h"
#include "framework/updater/minisign.h"
#include "framework/updater/release_description.h"

namespace ostrel::framework::updater {

struct UpdateSettings {
    std::vector<std::string> endpoints;  // asked in order until one answers
    PublicKey key;
    SemanticVersion current_version;
    std::string executable;  // the installed program that an update replaces
    InstallSystem system = InstallSystem::real();
    std::string extra_authority_pem;
    SlowTransferLimit slow_download;
};

// A downloaded package whose signature has been checked: a private, nameless file.
struct VerifiedPackage {
    OwnedFd file;
};

// Checks the endpoint for a newer version, downloads and verifies its package and installs
// it in place of the running program. Runs on the GLib main loop; checking and extracting
// happen on a worker thread. Every callback is called once, on the main loop.
class UpdateClient {
  public:
    explicit UpdateClient(UpdateSettings settings);

    // Tells the offer when a newer version is there, absent when none is.
    using OnChecked = std::function<void(Outcome<std::optional<ReleaseDescription>>)>;
    void check(OnChecked done);

    // Progress events as the page gets them: {"event": "Started", "data": {"contentLength":
    // n or null}}, {"event": "Progress", "data": {"chunkLength": n}}, {"event": "Finished"}.
    using OnEvent = std::function<void(const nlohmann::ordered_json&)>;
    using OnDownloaded = std::function<void(Outcome<std::shared_ptr<VerifiedPackage>>)>;
    void download(const ReleaseDescription& release, OnEvent on_event, OnDownloaded done);

    using OnInstalled = std::function<void(Failure)>;
    void install(std::shared_ptr<VerifiedPackage> package, OnInstalled done);

    const UpdateSettings& settings() const { return settings_; }

  private:
    void check_endpoint(std::size_t index, OnChecked done);

    UpdateSettings settings_;
    HttpFetch http_;
};

// Runs `work` on a worker thread and hands its answer to `done` on the main loop.
void run_off_main_loop(std::function<Failure()> work, std::function<void(Failure)> done);

}  // namespace ostrel::framework::updater
