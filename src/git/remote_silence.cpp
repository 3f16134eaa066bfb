#include "git/remote_silence.h"

#include <stdlib.h>

#include <algorithm>

#include "git/runner.h"
#include "git/text.h"

namespace ostrel::git {
namespace {

bool any_set(std::initializer_list<const char*> names) {
    return std::any_of(names.begin(), names.end(), [](const char* name) { return getenv(name); });
}

// Which of the two kinds of limit git's configuration in `target_path` sets; keys come back
// in git's canonical lower case. Nothing set, or no repository there, is neither.
struct ConfiguredLimits {
    bool ssh = false;
    bool http = false;
};

ConfiguredLimits configured_limits(const std::string& target_path) {
    ConfiguredLimits found;
    const auto listed =
        run_git(target_path,
                {"config", "--get-regexp", R"(^core\.sshcommand$|^http\..*lowspeed(limit|time)$)"});
    if (!listed)
        return found;
    for (const auto& line : split_lines(*listed)) {
        found.ssh = found.ssh || line.rfind("core.sshcommand", 0) == 0;
        found.http = found.http || line.rfind("http.", 0) == 0;
    }
    return found;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> silence_limits(const std::string& target_path,
                                                                int seconds) {
    const ConfiguredLimits configured = configured_limits(target_path);
    std::vector<std::pair<std::string, std::string>> env;
    if (!configured.ssh && !any_set({"GIT_SSH_COMMAND", "GIT_SSH"})) {
        // Four unanswered keep-alives a quarter of the limit apart end a connection gone quiet.
        const int interval = std::max(1, seconds / 4);
        env.emplace_back("GIT_SSH_COMMAND",
                         "ssh -o ConnectTimeout=" + std::to_string(seconds) +
                             " -o ServerAliveInterval=" + std::to_string(interval) +
                             " -o ServerAliveCountMax=4");
    }
    if (!configured.http && !any_set({"GIT_HTTP_LOW_SPEED_LIMIT", "GIT_HTTP_LOW_SPEED_TIME"})) {
        env.emplace_back("GIT_HTTP_LOW_SPEED_LIMIT", "1");
        env.emplace_back("GIT_HTTP_LOW_SPEED_TIME", std::to_string(seconds));
    }
    return env;
}

}  // namespace ostrel::git
