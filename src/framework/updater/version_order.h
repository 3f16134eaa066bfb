#pragma once

#include "framework/app_context.h"

namespace ostrel::framework::updater {

// Semantic-version precedence: below zero when `a` comes before `b`, zero when they rank
// the same (build metadata is ignored), above zero when `a` comes after `b`.
int compare_versions(const SemanticVersion& a, const SemanticVersion& b);

}  // namespace ostrel::framework::updater
