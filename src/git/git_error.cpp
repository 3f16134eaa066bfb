/*
 * Renders a GitError in two forms. One is a JSON object with the variant's name under "code" and
 * its fields under "details". The other is debug-style text that quotes each string field with
 * Rust-style escapes. Both dispatch on the variant with std::visit over an Overloaded set of
 * lambdas, one per alternative. Both take the name from git_error_code, which indexes a table laid
 * out in the alternatives' order.
 */
#include "git/git_error.h"

#include <cstdio>

#include "git/text.h"

namespace ostrel::git {
namespace {

// Merges the lambdas' call operators into one overload set, so std::visit calls the one whose
// parameter matches the held alternative.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;  // clang 14 does not deduce aggregates by itself

// Text as the debug form writes it: quoted, with Rust-style escapes.
std::string debug_quote(const std::string& text) {
    std::string out = "\"";
    // Escaping works per code point, so printable multi-byte UTF-8 is copied unchanged.
    for (char32_t cp : decode_code_points(text)) {
        switch (cp) {
            case U'"':
                out += "\\\"";
                break;
            case U'\\':
                out += "\\\\";
                break;
            case U'\n':
                out += "\\n";
                break;
            case U'\r':
                out += "\\r";
                break;
            case U'\t':
                out += "\\t";
                break;
            case U'\0':
                out += "\\0";
                break;
            default:
                if (is_printable(cp)) {
                    append_utf8(out, cp);
                } else {
                    char buf[16];
                    std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(cp));
                    out += buf;
                }
        }
    }
    return out + "\"";
}

}  // namespace

std::string git_error_code(const GitError& error) {
    // The names must keep the order of GitError's alternatives, since index() selects the entry. A
    // new alternative needs a name added here.
    static constexpr const char* kNames[] = {
        "GhqNotFound",         "GitNotFound",      "AuthFailed", "DirtyWorktree",
        "BranchAlreadyExists", "HookScriptFailed", "ExecError"};
    return kNames[error.index()];
}

nlohmann::json git_error_to_json(const GitError& error) {
    nlohmann::json out = {{"code", git_error_code(error)}};
    // Variants without fields get no "details" key at all.
    std::visit(Overloaded{
                   [](const GhqNotFound&) {},
                   [](const GitNotFound&) {},
                   [&](const AuthFailed& e) {
                       out["details"] = {{"message", e.message}};
                   },
                   [&](const DirtyWorktree& e) {
                       out["details"] = {{"message", e.message}};
                   },
                   [&](const BranchAlreadyExists& e) {
                       out["details"] = {{"branch", e.branch}};
                   },
                   [&](const HookScriptFailed& e) {
                       // nlohmann::json keeps object keys sorted, so these come out as code,
                       // stderr, stdout whatever order they are written in.
                       out["details"] = {
                           {"code", e.code}, {"stdout", e.stdout_text}, {"stderr", e.stderr_text}};
                   },
                   [&](const ExecError& e) {
                       out["details"] = {{"message", e.message}, {"stderr", e.stderr_text}};
                   },
               },
               error);
    return out;
}

std::string fmt_git_error(const GitError& error) {
    const std::string name = git_error_code(error);
    // E.g. an ExecError with message a"b gives ExecError { message: "a\"b", stderr: "" }.
    return std::visit(Overloaded{
                          [&](const GhqNotFound&) { return name; },
                          [&](const GitNotFound&) { return name; },
                          [&](const AuthFailed& e) {
                              return name + " { message: " + debug_quote(e.message) + " }";
                          },
                          [&](const DirtyWorktree& e) {
                              return name + " { message: " + debug_quote(e.message) + " }";
                          },
                          [&](const BranchAlreadyExists& e) {
                              return name + " { branch: " + debug_quote(e.branch) + " }";
                          },
                          [&](const HookScriptFailed& e) {
                              return name + " { code: " + std::to_string(e.code) +
                                     ", stdout: " + debug_quote(e.stdout_text) +
                                     ", stderr: " + debug_quote(e.stderr_text) + " }";
                          },
                          [&](const ExecError& e) {
                              return name + " { message: " + debug_quote(e.message) +
                                     ", stderr: " + debug_quote(e.stderr_text) + " }";
                          },
                      },
                      error);
}

}  // namespace ostrel::git
