#include "framework/updater/build_trust.h"

namespace ostrel::framework::updater {

// The shipped program trusts the system's certificate authorities and nothing else, and
// asks the manifest's endpoint as it stands.
BuildTrust build_trust() {
    return {};
}

}  // namespace ostrel::framework::updater
