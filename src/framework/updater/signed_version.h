#pragma once

#include <string_view>

#include "framework/app_context.h"
#include "framework/updater/outcome.h"

namespace ostrel::framework::updater {

// The signed trusted comment may name the package's version ("ostrel 0.8.0", as our release
// script writes it): every word of it that is a semantic version must then be the offered
// version, so that an older signed package served under a newer version is refused.
Failure check_signed_version(std::string_view trusted_comment, const SemanticVersion& offered);

}  // namespace ostrel::framework::updater
