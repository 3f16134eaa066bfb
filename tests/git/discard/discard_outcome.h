#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "git/discard/discard.h"
#include "support/test_env.h"

namespace ostrel::testing {

// Undoes every `chattr +i` below the repository, so that it can be removed.
struct Unfreeze {
    const TempDir& repo;
    ~Unfreeze() { std::system(("chattr -R -i '" + repo.str() + "' 2>/dev/null").c_str()); }
};

// The reply as text: "succeeded: a b", then a line per failure with its reason.
inline std::string reply(const git::DiscardResult& result) {
    std::string out = "succeeded:";
    for (const std::string& path : result.succeeded)
        out += " " + path;
    for (const git::DiscardFailure& failure : result.failed)
        out += "\nfailed " + failure.path + ": " + failure.error;
    return out;
}

// The reply of case `name` names exactly `succeeded`, and `failed` in order (path, a part of its
// reason).
inline void expect_outcome(const std::string& name, const git::DiscardResult& result,
                           const std::vector<std::string>& succeeded,
                           const std::vector<std::pair<std::string, std::string>>& failed) {
    EXPECT_EQ(result.succeeded, succeeded) << name << "\n" << reply(result);
    EXPECT_EQ(result.failed.size(), failed.size()) << name << "\n" << reply(result);
    for (std::size_t i = 0; i < failed.size() && i < result.failed.size(); ++i) {
        EXPECT_EQ(result.failed[i].path, failed[i].first) << name;
        EXPECT_NE(result.failed[i].error.find(failed[i].second), std::string::npos)
            << name << "\n"
            << reply(result);
    }
}

}  // namespace ostrel::testing
