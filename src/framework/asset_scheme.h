#pragma once

#include <webkit2/webkit2.h>

#include "framework/app_context.h"

namespace ostrel::framework {

// Registers the page's scheme on `web_context` (secure, CORS-enabled), answering every
// request from the embedded set of `context`, which must outlive the web context.
void register_asset_scheme(WebKitWebContext* web_context, const AppContext& context);

}  // namespace ostrel::framework
