// Git's language decides nothing: with git speaking French or German, a discard has the same
// outcome as in English. The locales are made for the test (into a folder of its own, which
// LOCPATH names) where the machine lacks them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "git/discard/discard.h"
#include "git/worktree_snapshot.h"
#include "support/test_env.h"

using namespace ostrel::git;
using ostrel::testing::sh;
using ostrel::testing::TempDir;

namespace {

// Sets a variable (or unsets it, given none) for the object's life.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* was = std::getenv(name))
            saved_ = was;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (saved_)
            setenv(name_, saved_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    const char* name_;
    std::optional<std::string> saved_;
};

}  // namespace

TEST(DiscardLanguageTest, OnlyTheFileGitCannotWriteFailsInEveryLanguage) {
    TempDir locales;
    const struct {
        const char* locale;
        const char* source;  // localedef's input
        const char* error;   // how git begins an error line in it
    } languages[] = {{"C", "", "error:"},
                     {"fr_FR.UTF-8", "fr_FR", "erreur"},
                     {"de_DE.UTF-8", "de_DE", "Fehler:"}};
    for (const auto& language : languages) {
        if (*language.source)
            sh(std::string("localedef -i ") + language.source + " -f UTF-8 '" + locales.str() +
               "/" + language.locale + "' >/dev/null 2>&1 || test -d '" + locales.str() + "/" +
               language.locale + "'");
        TempDir repo;
        sh("git init -q . && for f in a b c d e; do echo $f > $f.txt; done && "
           "echo 'c.txt filter=bad' > .gitattributes && git add . && git commit -q -m base && "
           "git config filter.bad.clean cat && git config filter.bad.smudge false && "
           "git config filter.bad.required true && for f in a b c d e; do echo edit >> $f.txt; "
           "done",
           repo.path());
        const auto before = ostrel::testing::take_snapshot(repo.path());
        DiscardResult result;
        {
            const ScopedEnv locpath("LOCPATH", locales.str());
            const ScopedEnv all("LC_ALL", language.locale);
            const ScopedEnv messages("LANGUAGE", std::nullopt);
            const std::string spoken = sh("git restore nowhere 2>&1 || true", repo.path());
            ASSERT_EQ(spoken.rfind(language.error, 0), 0u)
                << language.locale << ": git does not speak it here: " << spoken;
            result = discard_working_tree_files(repo.str(), {{"a.txt", false},
                                                             {"b.txt", false},
                                                             {"c.txt", false},
                                                             {"d.txt", false},
                                                             {"e.txt", false}});
        }
        EXPECT_EQ(result.succeeded, (std::vector<std::string>{"a.txt", "b.txt", "d.txt", "e.txt"}))
            << language.locale;
        ASSERT_EQ(result.failed.size(), 1u) << language.locale;
        EXPECT_EQ(result.failed[0].path, "c.txt");
        EXPECT_NE(result.failed[0].error.find("c.txt"), std::string::npos) << language.locale;
        EXPECT_EQ(
            ostrel::testing::changed_keys(before, ostrel::testing::take_snapshot(repo.path())),
            "disk:a.txt\ndisk:b.txt\ndisk:d.txt\ndisk:e.txt\n")
            << language.locale;
    }
}
