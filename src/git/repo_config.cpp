#include "git/repo_config.h"

#include <filesystem>

#include "git/runner.h"
#include "git/text.h"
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

// What a read gives for a value as written: trimmed, and none when nothing is left.
std::optional<std::string> as_read(const std::optional<std::string>& written) {
    if (!written)
        return std::nullopt;
    std::string value = trim(*written);
    if (value.empty())
        return std::nullopt;
    return value;
}

// Where git takes the key's value from, in --show-origin's words.
std::string origin_of(const std::string& repo_path, const char* key) {
    auto shown = run_git(repo_path, {"config", "--show-origin", "--get", key});
    if (!shown)
        return "another configuration";
    const std::string origin = shown->substr(0, shown->find('\t'));
    // Settings given to git itself, which only the environment can do for our runs.
    if (origin == "command line:")
        return "the environment (GIT_CONFIG_PARAMETERS or GIT_CONFIG_COUNT)";
    // Git names the repository's own files relative to the folder it ran in.
    constexpr std::string_view kFile = "file:";
    const std::string_view file = std::string_view(origin).substr(kFile.size());
    if (origin.starts_with(kFile) && !std::filesystem::path(file).is_absolute())
        return std::string(kFile) + (std::filesystem::path(repo_path) / file).string();
    return origin;
}

// A value the repository's own file holds can still be overridden (a worktree's
// config.worktree, an included file, the environment) or, once removed, give way to another
// file's; the next creation must see what the dialog saved, so such a write is an error.
Result<Unit> check_in_effect(const std::string& repo_path, const char* key,
                             const std::optional<std::string>& written) {
    if (read_key(repo_path, key) == as_read(written))
        return Unit{};
    const std::string message =
        std::string(key) + (written ? " was saved" : " was removed") +
        " in the repository's configuration, but the value in effect comes from " +
        origin_of(repo_path, key);
    return exec_error(message, message);
}

Result<Unit> write_key(const std::string& repo_path, const char* key,
                       const std::optional<std::string>& value) {
    // Every value of the key goes on removal; a key that was not set is already none.
    auto written = value ? as_unit(run_git(repo_path, {"config", key, *value}))
                         : as_unit(run_git_accepting(repo_path, {"config", "--unset-all", key},
                                                     kConfigKeyNotSet));
    if (!written)
        return written;
    return check_in_effect(repo_path, key, value);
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
