#include "git/repo_config.h"

#include "git/runner.h"
#include "git/unit_result.h"

namespace ostrel::git {
namespace {

// `git config --unset-all`'s exit status when the key has no value to remove.
constexpr int kConfigKeyNotSet = 5;

std::optional<std::string> read_key(const std::string& repo_path, const char* key) {
    auto value = run_git(repo_path, {"config", "--get", key});
    if (!value || value->empty())
        return std::nullopt;
    return *value;
}

Result<Unit> write_key(const std::string& repo_path, const char* key,
                       const std::optional<std::string>& value) {
    if (!value) {
        // Every value of the key goes; a key that was not set is already none.
        return as_unit(
            run_git_accepting(repo_path, {"config", "--unset-all", key}, kConfigKeyNotSet));
    }
    return as_unit(run_git(repo_path, {"config", key, *value}));
}

}  // namespace

nlohmann::ordered_json to_json(const WorktreeRepoConfig& config) {
    auto text_or_null = [](const std::optional<std::string>& v) {
        return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json(nullptr);
    };
    return {{"worktree_template", text_or_null(config.worktree_template)},
            {"post_create_hook", text_or_null(config.post_create_hook)}};
}

WorktreeRepoConfig read_repo_config(const std::string& repo_path) {
    return {read_key(repo_path, kWorktreeTemplateKey), read_key(repo_path, kPostCreateHookKey)};
}

Result<Unit> set_repo_config(const std::string& repo_path, const WorktreeRepoConfig& config) {
    if (auto written = write_key(repo_path, kWorktreeTemplateKey, config.worktree_template);
        !written)
        return written;
    return write_key(repo_path, kPostCreateHookKey, config.post_create_hook);
}

}  // namespace ostrel::git
