#pragma once

#include <memory>

#include "framework/plugin.h"

namespace ostrel::framework {

// "updater": the update client's page commands. `check` answers null or an offer held as a
// resource ({rid, currentVersion, version, date, body, rawJson}); `download` {onEvent, rid}
// fetches and verifies the offer's package with progress on the channel, `install` {rid}
// puts it in place of the running program, `download_and_install` does both. Its settings
// are the manifest's "updater" section: {"endpoints": [<https URL>], "pubkey": <key>}.
std::unique_ptr<Plugin> make_updater_plugin();

}  // namespace ostrel::framework
