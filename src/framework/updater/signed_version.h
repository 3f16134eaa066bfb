#pragma once

#include <string_view>

#include "framework/app_context.h"
#include "framework/updater/outcome.h"

namespace ostrel::framework::updater {

// The signed trusted comment may name the package's version, in whatever form its signer
// wrote it: "ostrel 0.8.0" (our release script), "ostrel v0.8.0", "version=0.8.0", "ostrel
// 0.8.0, built today", or minisign's default naming the file "ostrel-0.8.0-linux-x86_64.tar.gz".
// It must name a version, and every version it names must be the offered one, so that an
// older signed package served under a newer version is refused. A comment that names none
// (minisign's default "timestamp:...\tfile:ostrel.tar.gz") is refused with how to sign.
Failure check_signed_version(std::string_view trusted_comment, const SemanticVersion& offered);

}  // namespace ostrel::framework::updater
