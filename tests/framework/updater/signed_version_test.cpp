#include <gtest/gtest.h>

#include "framework/updater/signed_version.h"

using namespace ostrel::framework;

namespace {

const std::string kNbsp = "\xC2\xA0";

// Whether a package whose trusted comment is `comment` may be installed for an offer of `offered`.
bool accepted(const std::string& comment, const char* offered) {
    return !updater::check_signed_version(comment, *SemanticVersion::parse(offered));
}

}  // namespace

// However the signer wrote the version, an older package is refused and the offered one passes.
TEST(SignedVersionTest, EveryFormOfTheVersionMustBeTheOfferedOne) {
    const std::string forms[] = {
        // each naming 0.7.0
        "ostrel 0.7.0",
        "ostrel v0.7.0",
        "ostrel V0.7.0",
        "ostrel 0.7.0, built today",
        "ostrel" + kNbsp + "0.7.0",
        "version=0.7.0",
        "ostrel-0.7.0-linux-x86_64.tar.gz",
        "timestamp:1765000000\tfile:ostrel-0.7.0-linux-x86_64.tar.gz\thashed",
        "ostrel (0.7.0)",
        "ostrel 0.7.0+build.5",
        "ostrel 0.8.0 and 0.7.0",  // a second version named
        "ostrel 0.8.0; previous: 0.7.0",
    };
    for (const std::string& form : forms) {
        std::string offered_form = form;
        for (std::size_t at; (at = offered_form.find("0.7.0")) != std::string::npos;)
            offered_form.replace(at, 5, "0.8.0");
        EXPECT_FALSE(accepted(form, "0.8.0")) << form;
        EXPECT_TRUE(accepted(offered_form, "0.8.0")) << offered_form;
    }
}

TEST(SignedVersionTest, PreReleasesAndNumbersAreReadWhole) {
    struct Case {
        const char* comment;
        const char* offered;
        bool accepted;
    };
    const Case cases[] = {
        {"ostrel 0.8.0-rc.1", "0.8.0", false},  // a pre-release ranks below its release
        {"ostrel 0.8.0", "0.8.0-rc.1", false},
        {"ostrel 0.8.0-rc.1, built today", "0.8.0-rc.1", true},
        {"ostrel-0.8.0-rc.1-linux-x86_64.tar.gz", "0.8.0-rc.1", true},
        {"ostrel-0.8.0-rc.1-linux-x86_64.tar.gz", "0.8.0", false},
        {"ostrel 10.8.0", "0.8.0", false},   // not read from its second digit
        {"ostrel 0.8.0.1", "0.8.0", false},  // four numbers name no offered version
        {"ostrel .0.6.0", "5.0.0", false},   // a version after a lone dot is read
        {"ostrel .0.8.0", "0.8.0", true},
        {"ostrel v.0.8.0", "0.8.0", true},
        // naming no version: refused, or an old package could be served as any newer one
        {"ostrel 0.8", "0.8.0", false},
        {"ostrel 0.8.", "0.8.0", false},
        {"ostrel test", "0.8.0", false},
        {"timestamp:1765000000\tfile:ostrel.tar.gz", "99.0.0", false},
        {"", "0.8.0", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(accepted(c.comment, c.offered), c.accepted) << c.comment << " for " << c.offered;
}

TEST(SignedVersionTest, TheRefusalNamesBothVersions) {
    EXPECT_EQ(updater::check_signed_version("version=0.7.0, built today",
                                            *SemanticVersion::parse("0.8.0")),
              "the package is signed as version 0.7.0, but the update server offers 0.8.0; "
              "nothing was installed");
}

TEST(SignedVersionTest, ACommentNamingNoVersionIsRefusedWithHowToSign) {
    EXPECT_EQ(updater::check_signed_version("timestamp:1765000000\tfile:ostrel.tar.gz",
                                            *SemanticVersion::parse("0.8.0")),
              "the package's signed comment names no version, so it could be any release; sign "
              "the package with its version in the trusted comment, as scripts/release-update "
              "does (minisign -S -t \"ostrel 0.8.0\" -m <package>); nothing was installed");
}
