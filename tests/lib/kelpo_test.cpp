/*
 * Tests the kelpo integration against a shell script that plays kelpo: how labels are formed, how
 * strictly the workspace list is read, which subcommands run in what order, and what each failure
 * reports. Each FakeKelpo writes that script into a temporary bin folder and makes that folder the
 * search path for its lifetime. A test shapes the script's answers by writing files beside it, and
 * runs() then shows the argument lists it got. open_in_kelpo lists workspaces, then focuses a
 * match or creates one, and each failure is checked as an ExecError's message and stderr_text.
 */
#include "lib/kelpo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "input/utf8.h"
#include "lib/kelpo_workspace_list.h"
#include "support/background_sleep.h"
#include "support/test_env.h"

namespace fs = std::filesystem;
using namespace ostrel::lib;
using ostrel::testing::TempDir;
using ostrel::testing::write_file;

namespace {

// A scripted kelpo: logs each run's arguments ('|'-joined) and answers from files beside it;
// a focus or create run also runs the script <subcommand>.sh when there is one.
class FakeKelpo {
  public:
    // dir_ is declared before path_, so the folder exists when path_ takes bin() as the search
    // path, and path_ is undone before the folder is removed.
    FakeKelpo() : path_(bin().string()) {
        // The script finds its own folder d, resets PATH for its own commands, and appends its
        // arguments to runs. --version prints version.out. workspace list prints list.out and
        // always writes "list broke" to stderr. Any other subcommand sources <subcommand>.sh if
        // present, then writes "<subcommand> broke". The exit status is read from
        // <subcommand>.exit and defaults to 0.
        write_file(bin() / "kelpo",
                   "#!/bin/sh\n"
                   "d=${0%/*}\n"
                   "PATH=/usr/bin:/bin\n"
                   "(IFS='|'; printf '%s\\n' \"$*\") >>\"$d/runs\"\n"
                   "case \"$1 $2\" in\n"
                   "'--version '*) cat \"$d/version.out\" 2>/dev/null; exit $(cat "
                   "\"$d/version.exit\" 2>/dev/null || echo 0) ;;\n"
                   "'workspace list') cat \"$d/list.out\"; echo 'list broke' >&2 ;;\n"
                   "*) [ -f \"$d/$2.sh\" ] && . \"$d/$2.sh\"; echo \"$2 broke\" >&2 ;;\n"
                   "esac\n"
                   "exit $(cat \"$d/$2.exit\" 2>/dev/null || echo 0)\n");
        fs::permissions(bin() / "kelpo", fs::perms::owner_all);
    }
    void answer(const std::string& file, const std::string& content) const {
        write_file(bin() / file, content);
    }
    fs::path file(const std::string& name) const { return bin() / name; }
    std::vector<std::string> runs() const {
        std::ifstream in(bin() / "runs");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

  private:
    fs::path bin() const { return dir_.path() / "bin"; }
    TempDir dir_;
    ostrel::testing::ScopedPath path_;
};

const ostrel::git::ExecError& exec(const ostrel::git::GitError& e) {
    return std::get<ostrel::git::ExecError>(e);
}

// Both workspaces carry the label app-main and w1 comes first, so a focus must pick w1.
const std::string kTwoMains =
    R"({"result":{"workspaces":[{"workspace_id":"w1","label":"app-main","focused":true},)"
    R"({"workspace_id":"w2","label":"app-main"}]}})";

}  // namespace

TEST(KelpoTest, LabelRules) {
    struct Case {
        std::string repo;
        std::optional<std::string> branch;
        std::string worktree, label;
    };
    // The label is the repo, a dash and the trimmed branch. The repo is not trimmed, and only the
    // exact branch HEAD is skipped, not head. A missing, blank or HEAD branch falls back to the
    // worktree's last path component once trailing slashes or backslashes are dropped, so the
    // Windows path gives app-app-fix. With no usable component, as for /, /wt/.. or an empty path,
    // the label ends in HEAD.
    const Case cases[] = {
        {"app", "feature/x", "/wt/x", "app-feature/x"},
        {"app", " main\t", "/wt/x", "app-main"},
        {"app", "head", "/wt/x", "app-head"},
        {" app", "main", "/wt/x", " app-main"},
        {"app", std::nullopt, "/wt/app-fix", "app-app-fix"},
        {"app", "", "/wt/app-fix/", "app-app-fix"},
        {"app", "   ", "C:\\wt\\app-fix\\", "app-app-fix"},
        {"app", "HEAD", "/wt/app-fix", "app-app-fix"},
        {"app", std::nullopt, "/", "app-HEAD"},
        {"app", std::nullopt, "/wt/..", "app-HEAD"},
        {"app", std::nullopt, "", "app-HEAD"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kelpo_label(c.repo, c.branch, c.worktree), c.label) << c.worktree;
}

TEST(KelpoTest, TheListReaderIsStrict) {
    // Unknown fields are ignored, duplicates inside them included, but a duplicate known field is
    // refused. Arrays are read by position: the response and result hold one element each, and an
    // item holds two or three.
    const std::pair<std::string, std::string> cases[] = {
        // accepted: the number of items read
        {R"({"result":{"workspaces":[]}})", "0"},
        {" \n" + kTwoMains + "\n ", "2"},
        {R"({"x":{"a":1,"a":2},"result":{"workspaces":[{"workspace_id":"w","label":"l",)"
         R"("cwd":"/x","x":1,"x":2}],"more":null}})",
         "1"},
        {R"([[[["w1","l1"],["w2","l2",true]]]])", "2"},
        {R"({"result":[[]]})", "0"},
        // refused: the reader's message
        {R"({"result":{"workspaces":[{"workspace_id":5,"label":"l"}]}})",
         "invalid type: integer `5`, expected a string"},
        {R"({"result":{"workspaces":[{"workspace_id":"w","label":"l","focused":null}]}})",
         "invalid type: null, expected a boolean"},
        {R"({"result":{"workspaces":[{"workspace_id":"w","label":"a","label":"b"}]}})",
         "duplicate field `label`"},
        {R"({"result":{"workspaces":[{"label":"l"}]}})", "missing field `workspace_id`"},
        {R"({"result":{"workspaces":{}}})", "invalid type: map, expected a sequence"},
        {R"({"result":null})", "invalid type: null, expected struct KelpoWorkspaceListResult"},
        {R"({})", "missing field `result`"},
        {R"("x")", "invalid type: string \"x\", expected struct KelpoWorkspaceListResponse"},
        {R"([])", "invalid length 0, expected struct KelpoWorkspaceListResponse with 1 element"},
        {R"([[[["w1"]]]])", "invalid length 1, expected struct KelpoWorkspaceItem with 3 elements"},
        {R"([[[["w","l",true,1]]]])",
         "invalid length 4, expected struct KelpoWorkspaceItem with 3 elements"},
        {R"({"result":[[], 1]})",
         "invalid length 2, expected struct KelpoWorkspaceListResult with 1 element"},
    };
    // The expected column holds either the item count or the error text. A case that parses when
    // it should fail yields a count, which then does not match the message.
    for (const auto& [text, expected] : cases) {
        try {
            EXPECT_EQ(std::to_string(read_workspace_list(text).result.workspaces.size()), expected)
                << text;
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(e.what(), expected) << text;
        }
    }
    for (const std::string text : {"", "  ", R"({"result":{"workspaces":[]}} x)", "{"})
        EXPECT_THROW(read_workspace_list(text), std::invalid_argument) << text;
}

TEST(KelpoTest, FocusesTheFirstWorkspaceWithTheLabelElseCreatesOne) {
    FakeKelpo kelpo;
    kelpo.answer("list.out", kTwoMains);
    // Spaces around the branch are trimmed, so app-main matches both workspaces and only w1 is
    // focused. The second open has no branch, so the folder name, space kept, gives a label with
    // no match, and the workspace is created with --focus.
    ASSERT_TRUE(open_in_kelpo("app", " main ", "/wt/app"));
    ASSERT_TRUE(open_in_kelpo("app", std::nullopt, "/wt/app fix"));
    EXPECT_EQ(kelpo.runs(), (std::vector<std::string>{
                                "workspace|list", "workspace|focus|w1", "workspace|list",
                                "workspace|create|--label|app-app fix|--cwd|/wt/app fix|--focus"}));
}

TEST(KelpoTest, EachFailingRunHasItsText) {
    struct Case {
        std::string list_out, failing_file, message, stderr_text;
        std::size_t runs;
    };
    // On a parse failure stderr_text holds the list output that failed, not the tool's stderr:
    // empty output gives "" and [1] gives [1]. Focus and create failures name the id or the label.
    const Case cases[] = {
        {kTwoMains, "list.exit", "Failed to list kelpo workspaces", "list broke\n", 1},
        {"", "", "Failed to parse kelpo workspace list response: ", "", 1},
        {"[1]", "", "Failed to parse kelpo workspace list response: ", "[1]", 1},
        {kTwoMains, "focus.exit", "Failed to focus kelpo workspace: w1", "focus broke\n", 2},
        {R"({"result":{"workspaces":[]}})", "create.exit",
         "Failed to create kelpo workspace: app-main", "create broke\n", 2},
    };
    for (const auto& c : cases) {
        FakeKelpo kelpo;
        kelpo.answer("list.out", c.list_out);
        if (!c.failing_file.empty())
            kelpo.answer(c.failing_file, "3");
        auto failed = open_in_kelpo("app", "main", "/wt/app");
        ASSERT_FALSE(failed) << c.message;
        // rfind at position 0 is a starts-with test, since parse messages go on with the reader's
        // own text.
        EXPECT_EQ(exec(failed.error()).message.rfind(c.message, 0), 0u)
            << exec(failed.error()).message;
        EXPECT_EQ(exec(failed.error()).stderr_text, c.stderr_text);
        EXPECT_EQ(kelpo.runs().size(), c.runs);  // a failed focus does not fall back to create
    }

    TempDir empty;
    // With only an empty folder on the search path the tool is not found at all, and stderr_text
    // stays empty.
    ostrel::testing::ScopedPath nothing(empty.str());
    auto missing = open_in_kelpo("app", "main", "/wt/app");
    ASSERT_FALSE(missing);
    EXPECT_EQ(exec(missing.error()).message,
              "Failed to execute 'kelpo workspace list': program not found");
    EXPECT_EQ(exec(missing.error()).stderr_text, "");
    EXPECT_FALSE(check_kelpo_installed());
}

TEST(KelpoTest, AToolThatLeavesABackgroundProcessAnswersWhenItExits) {
    FakeKelpo kelpo;
    kelpo.answer("list.out", R"({"result":{"workspaces":[]}})");
    // The background sleep inherits the tool's output pipes.
    kelpo.answer("create.sh", "sleep " + std::to_string(ostrel::testing::kBackgroundSleep.count()) +
                                  " & echo $! >\"$d/background.pid\"\n");
    const auto start = std::chrono::steady_clock::now();
    auto opened = open_in_kelpo("app", "main", "/wt/app");
    const auto took = std::chrono::steady_clock::now() - start;
    ostrel::testing::BackgroundSleep background(kelpo.file("background.pid"));

    ASSERT_TRUE(opened) << exec(opened.error()).message;
    // Still running means open_in_kelpo neither waited for the inherited pipes to close nor
    // stopped the process. took shows that it answered once the tool itself had exited.
    EXPECT_TRUE(background.running()) << "neither waited for nor stopped";
    EXPECT_LT(took, ostrel::testing::kAnswerWithoutWaiting);
}

TEST(KelpoTest, AnUnreadableListGivesAnErrorTextOfValidUtf8) {
    // A character outside a string, a stray byte, and nesting far past the depth limit.
    for (const std::string& out :
         {std::string("[\xc3\xa9]"), std::string("{\"result\":\xff}"), std::string(100000, '[')}) {
        FakeKelpo kelpo;
        kelpo.answer("list.out", out);
        auto failed = open_in_kelpo("app", "main", "/wt/app");
        ASSERT_FALSE(failed);
        const std::string& message = exec(failed.error()).message;
        EXPECT_EQ(message.rfind("Failed to parse kelpo workspace list response: ", 0), 0u);
        // Whatever bytes the output held, the reader's text appended after the prefix must leave
        // the message valid UTF-8.
        EXPECT_TRUE(ostrel::input::is_valid_utf8(message)) << message;
    }
}

TEST(KelpoTest, InstalledMeansItRanCleanlyAndSaidSomething) {
    const std::tuple<std::string, std::string, bool> cases[] = {
        {"kelpo 1.2.0\n", "0", true},
        {" ", "0", true},
        {"", "0", false},
        {"kelpo 1.2.0\n", "1", false},
    };
    for (const auto& [out, exit_code, installed] : cases) {
        FakeKelpo kelpo;
        kelpo.answer("version.out", out);
        kelpo.answer("version.exit", exit_code);
        // Installed needs exit status 0 and some output, and a single space counts as output. Each
        // check runs the tool once with only --version.
        EXPECT_EQ(check_kelpo_installed(), installed) << out << exit_code;
        EXPECT_EQ(kelpo.runs(), std::vector<std::string>{"--version"});
    }
}
