#pragma once

#include <memory>
#include <optional>

#include "framework/call.h"
#include "framework/plugin.h"
#include "framework/resources/resource_table.h"

namespace ostrel::framework {

// "resources": owns the table of page-held resources; `close` {rid} releases one.
std::unique_ptr<Plugin> make_resources_plugin();

// The table of the application's resources plugin (null when it has none).
ResourceTable* resource_table(App& app);

// The call's `rid` argument; absent, after rejecting the call, when it is missing or not a
// resource id.
std::optional<ResourceId> rid_argument(Call& call);

}  // namespace ostrel::framework
