// Every reply reads the same whatever the user's git settings and the variables the program
// inherited: each row sets one of them, and every command it could change must answer as it
// does under an empty configuration.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>

#include "lib/headless_app.h"
#include "lib/invoke_handler.h"
#include "support/test_env.h"

using namespace ostrel::lib;
using ostrel::testing::sh;
using ostrel::testing::TempDir;

namespace {

// A throw-away ssh key that signs commits, with the file that lets git verify it.
struct SigningKey {
    TempDir dir;
    std::string key = dir.str() + "/key", allowed = dir.str() + "/allowed";
    SigningKey() {
        sh("ssh-keygen -q -t ed25519 -N '' -C author@example.com -f key && "
           "echo \"author@example.com $(cat key.pub)\" > allowed",
           dir.path());
    }
};

// main with a root commit of three files and a signed commit with a non-ASCII subject; tags
// v1 and v2; a branch b2 checked out in a linked worktree that has a change; a change of
// a.txt in the main working tree.
struct Repository {
    TempDir dir;
    std::string repo = dir.str() + "/repo";
    std::string root, head;
    explicit Repository(const SigningKey& signing) {
        sh("git init -q repo && cd repo && git config gpg.format ssh && "
           "git config user.signingkey " +
               signing.key + " && git config gpg.ssh.allowedSignersFile " + signing.allowed +
               " && printf 'a\\n' > a.txt && printf 'b\\n' > b.txt && printf 'c\\n' > c.txt && "
               "git add . && git commit -q -m root && git tag v1 && printf 'A\\n' > a.txt && "
               "git commit -q -S -am 'Größe ändern' && git tag v2 && git branch b2 && "
               "git worktree add -q ../linked b2 && printf 'changed\\n' > ../linked/b.txt && "
               "printf 'changed\\n' > a.txt",
           dir.path());
        root = rev("HEAD~1");
        head = rev("HEAD");
    }
    std::string rev(const std::string& name) const {
        const std::string out = sh("git rev-parse " + name, repo);
        return out.substr(0, out.size() - 1);
    }
};

// The reply's JSON, with the repository's temporary folder written as <dir>.
std::string call(const std::string& command, const nlohmann::json& args, const Repository& r) {
    HeadlessApp app;
    Reply reply{false, "no reply"};
    EXPECT_TRUE(
        invoke_handler({command, args, [&](Reply given) { reply = std::move(given); }}, app));
    std::string text = std::string(reply.ok ? "ok " : "failed ") + reply.value.dump();
    for (auto at = text.find(r.dir.str()); at != std::string::npos; at = text.find(r.dir.str()))
        text.replace(at, r.dir.str().size(), "<dir>");
    return text;
}

// The replies of every command a setting could change, reads first, then changes and the
// reads that show them.
std::vector<std::string> replies(const Repository& r) {
    const nlohmann::json at = {{"targetPath", r.repo}};
    const nlohmann::json repo = {{"repoPath", r.repo}};
    auto branch = [&](const char* name) {
        return nlohmann::json{{"targetPath", r.repo}, {"branchName", name}, {"force", false}};
    };
    auto detail = [&](const std::string& hash) {
        return nlohmann::json{{"targetPath", r.repo}, {"commitHash", hash}};
    };
    return {
        call("list_tags", at, r),
        call("list_branches", at, r),
        call("list_worktrees", repo, r),
        call("get_commit_log", {{"targetPath", r.repo}, {"maxCount", 100}, {"skip", 0}}, r),
        call("get_commit_detail", detail(r.head), r),
        call("get_commit_detail", detail(r.root), r),
        call("get_working_tree_diff", at, r),
        call("get_repo_config", repo, r),
        call("create_branch", branch("made"), r),
        call("switch_branch", branch("made"), r),
        call("switch_branch", branch("main"), r),
        call("delete_branch", branch("made"), r),
        call("list_branches", at, r),
        call("set_repo_config",
             {{"repoPath", r.repo}, {"config", {{"worktree_template", "../wt/{branch}"}}}}, r),
        call("get_repo_config", repo, r),
        call("discard_working_tree_files",
             {{"targetPath", r.repo}, {"targets", {{{"path", "a.txt"}, {"is_untracked", false}}}}},
             r),
        call("get_working_tree_diff", at, r),
    };
}

// One setting in the global configuration, or one inherited variable, for the object's life.
class Applied {
  public:
    Applied(const std::string& config, const std::string& variable, const std::string& value)
        : variable_(variable) {
        global_ = getenv("GIT_CONFIG_GLOBAL");
        saved_ = sh("cat '" + global_ + "'");
        if (!config.empty())
            sh("git config --global '" + config + "' '" + value + "'");
        if (!variable.empty())
            setenv(variable.c_str(), value.c_str(), 1);
    }
    ~Applied() {
        if (!variable_.empty())
            unsetenv(variable_.c_str());
        ostrel::testing::write_file(global_, saved_);
    }

  private:
    std::string variable_, global_, saved_;
};

}  // namespace

TEST(SettingsIndependenceTest, EveryReplyIsTheOneOfAnEmptyConfiguration) {
    if (sh("command -v ssh-keygen || true").empty())
        GTEST_SKIP() << "ssh-keygen is needed to sign a commit";
    const SigningKey signing;
    struct Row {
        std::string config, variable, value;
        // What the setting rightly changes in the replies of an empty configuration.
        std::function<std::string(std::string)> expected = [](std::string reply) { return reply; };
    };
    const std::string mailmap = signing.dir.str() + "/mailmap";
    ostrel::testing::write_file(mailmap, "Mapped Name <mapped@example.com> <author@example.com>\n");
    auto mapped = [](std::string reply) {
        for (auto at = reply.find("Test Author"); at != std::string::npos;
             at = reply.find("Test Author"))
            reply.replace(at, 11, "Mapped Name");
        return reply;
    };
    const Row rows[] = {
        {"column.ui", "", "always"},
        {"column.branch", "", "always"},
        {"column.tag", "", "always"},
        {"log.showSignature", "", "true"},
        {"log.showRoot", "", "false"},
        {"i18n.logOutputEncoding", "", "ISO-8859-1"},
        // git log shows the names a mailmap gives.
        {"mailmap.file", "", mailmap, mapped},
        {"", "GIT_TRACE", "/dev/stdout"},
        {"", "GIT_TRACE_PERFORMANCE", "/dev/stdout"},
        {"", "GIT_TRACE_SETUP", "/dev/stdout"},
        {"", "GIT_TRACE2", "/dev/stdout"},
        {"", "GIT_TRACE2_EVENT", "/dev/stdout"},
        {"", "GIT_TRACE2_PERF", "/dev/stdout"},
        {"", "GIT_QUARANTINE_PATH", "/nonexistent/incoming"},
        {"", "GIT_GLOB_PATHSPECS", "1"},
        {"", "GIT_ICASE_PATHSPECS", "1"},
    };
    const std::vector<std::string> empty_configuration = replies(Repository(signing));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.config + row.variable + "=" + row.value);
        const Repository repository(signing);
        const Applied applied(row.config, row.variable, row.value);
        const std::vector<std::string> got = replies(repository);
        ASSERT_EQ(got.size(), empty_configuration.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i], row.expected(empty_configuration[i])) << "reply " << i;
    }
}
