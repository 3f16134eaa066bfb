/*
 * Reads the repository configuration argument as either a keyed object or a two-element array, in
 * the shapes the JSON reader accepts. Errors are thrown as std::invalid_argument, which
 * ArgReader::record frames for the page.
 */
#include "lib/commands/repo_config_arg.h"

#include <stdexcept>

#include "lib/command_args.h"

namespace ostrel::lib {
namespace {

constexpr const char* kRecordName = "struct WorktreeRepoConfig";

std::optional<std::string> text_or_none(const nlohmann::json& value) {
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string())
        throw std::invalid_argument("invalid type: " + ArgReader::describe(value) +
                                    ", expected a string");
    return value.get<std::string>();
}

std::optional<std::string> member(const nlohmann::json& object, const char* name) {
    auto it = object.find(name);
    // A missing member reads the same as null: absent.
    return it == object.end() ? std::nullopt : text_or_none(*it);
}

}  // namespace

git::WorktreeRepoConfig read_repo_config_arg(const nlohmann::json& value) {
    if (value.is_object())
        return {member(value, "worktree_template"), member(value, "post_create_hook")};
    if (value.is_array()) {
        // For example, ["a"] gives "invalid length 1, expected struct WorktreeRepoConfig with 2
        // elements", and three elements gives "invalid length 3, expected fewer elements in
        // array".
        const std::string length = "invalid length " + std::to_string(value.size());
        if (value.size() < 2)
            throw std::invalid_argument(length + ", expected " + kRecordName + " with 2 elements");
        if (value.size() > 2)
            throw std::invalid_argument(length + ", expected fewer elements in array");
        return {text_or_none(value[0]), text_or_none(value[1])};
    }
    throw std::invalid_argument("invalid type: " + ArgReader::describe(value) + ", expected " +
                                kRecordName);
}

}  // namespace ostrel::lib
