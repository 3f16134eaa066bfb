#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

namespace ostrel::git {

// The one error value of every command. Each alternative is one variant; its fields keep
// their declaration order, which the text form follows.
struct GhqNotFound {};
struct GitNotFound {};
struct AuthFailed {
    std::string message;
};
struct DirtyWorktree {
    std::string message;
};
struct BranchAlreadyExists {
    std::string branch;
};
struct HookScriptFailed {
    std::int32_t code = 0;
    std::string stdout_text;
    std::string stderr_text;
};
struct ExecError {
    std::string message;
    std::string stderr_text;
};

using GitError = std::variant<GhqNotFound, GitNotFound, AuthFailed, DirtyWorktree,
                              BranchAlreadyExists, HookScriptFailed, ExecError>;

// Shorthand for the most common variant.
inline GitError exec_error(std::string message, std::string stderr_text = {}) {
    return ExecError{std::move(message), std::move(stderr_text)};
}

// JSON form: {"code": <variant>, "details": {...}} with keys in byte order.
nlohmann::json git_error_to_json(const GitError& error);

// Debug-style text form, e.g. `ExecError { message: "x", stderr: "" }`.
std::string fmt_git_error(const GitError& error);

// The variant's name, as the JSON `code` says it.
std::string git_error_code(const GitError& error);

}  // namespace ostrel::git
