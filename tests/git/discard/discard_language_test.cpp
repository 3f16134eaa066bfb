// Git's language decides nothing: with git speaking French or German, a discard has the same
// outcome as in English.
#include <gtest/gtest.h>

#include "git/discard/discard.h"
#include "git/worktree_snapshot.h"
#include "support/private_locale.h"
#include "support/test_env.h"

using namespace ostrel::git;
using ostrel::testing::ScopedLocale;
using ostrel::testing::sh;
using ostrel::testing::TempDir;

// For each locale the same repository is built fresh: five edited files, with c.txt under a
// required filter whose smudge command is `false`, so git cannot write c.txt back. The outcome
// must be the same in every language: four restored and c.txt failed.
TEST(DiscardLanguageTest, OnlyTheFileGitCannotWriteFailsInEveryLanguage) {
    const struct {
        std::string locale;
        // The prefix is matched only at the very start of git's output, so a locale git does not
        // speak here stops the case instead of quietly testing English again.
        const char* error;  // how git begins an error line in it
    } languages[] = {{"C", "error:"}, {"fr_FR.UTF-8", "erreur"}, {"de_DE.UTF-8", "Fehler:"}};
    for (const auto& language : languages) {
        TempDir repo;
        sh("git init -q . && for f in a b c d e; do echo $f > $f.txt; done && "
           "echo 'c.txt filter=bad' > .gitattributes && git add . && git commit -q -m base && "
           "git config filter.bad.clean cat && git config filter.bad.smudge false && "
           "git config filter.bad.required true && for f in a b c d e; do echo edit >> $f.txt; "
           "done",
           repo.path());
        // Taken before the discard, so changed_keys below reports only what the discard wrote.
        const auto before = ostrel::testing::take_snapshot(repo.path());
        DiscardResult result;
        {
            // The discard runs inside this block, so its git runs see the same language as the
            // probe just above.
            const ScopedLocale spoken_language(language.locale);
            // `nowhere` matches no file, so git prints an error; 2>&1 captures it, and `|| true`
            // makes the command's status zero whatever git returns.
            const std::string spoken = sh("git restore nowhere 2>&1 || true", repo.path());
            // rfind(prefix, 0) searches only at position 0, so comparing its result with 0 is a
            // starts-with test.
            ASSERT_EQ(spoken.rfind(language.error, 0), 0u)
                << language.locale << ": git does not speak it here: " << spoken;
            result = discard_working_tree_files(repo.str(), {{"a.txt", false},
                                                             {"b.txt", false},
                                                             {"c.txt", false},
                                                             {"d.txt", false},
                                                             {"e.txt", false}});
        }
        // The order follows the targets with c.txt left out.
        EXPECT_EQ(result.succeeded, (std::vector<std::string>{"a.txt", "b.txt", "d.txt", "e.txt"}))
            << language.locale;
        ASSERT_EQ(result.failed.size(), 1u) << language.locale;
        EXPECT_EQ(result.failed[0].path, "c.txt");
        // Only the file name is looked for, since the rest of the reason may be in the locale's
        // language.
        EXPECT_NE(result.failed[0].error.find("c.txt"), std::string::npos) << language.locale;
        // c.txt is absent from the changed keys, so its edit stays on disk.
        EXPECT_EQ(
            ostrel::testing::changed_keys(before, ostrel::testing::take_snapshot(repo.path())),
            "disk:a.txt\ndisk:b.txt\ndisk:d.txt\ndisk:e.txt\n")
            << language.locale;
    }
}
