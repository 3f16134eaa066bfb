#pragma once

#include "framework/app_context.h"

namespace ostrel::lib {

// The application context from the manifest's constants and the embedded UI assets.
framework::AppContext build_app_context(const framework::EmbeddedAssets& assets);

}  // namespace ostrel::lib
