/*
 * Runs git and other programs through run_repository_child and turns the captured run into a
 * Result. run_for_bytes is the common path: a start failure or an unaccepted exit code becomes an
 * ExecError, otherwise the raw standard output is returned. decoded then decodes that output and
 * applies the requested trimming. Every git entry point first checks the path with
 * validate_repo_path and prefixes "-C <path>", so git acts in that folder.
 */
#include "git/runner.h"

#include "git/repository_child.h"
#include "git/text.h"
#include "git/unit_result.h"

namespace ostrel::git {
namespace {

// The program's standard output as it wrote it, or the ExecError of a failed start or of an
// exit other than 0 and `also_success`.
Result<std::string> run_for_bytes(const std::string& program, const std::vector<std::string>& args,
                                  const platform::SpawnOptions& options, int also_success = 0) {
    platform::CapturedRun run = run_repository_child(program, args, options);
    if (run.start_failure) {
        return exec_error("Failed to execute " + program + ": " + *run.start_failure);
    }
    // also_success lets a caller accept one more status; its default of 0 adds nothing, so only 0
    // passes, while run_git_accepting with 5 lets 5 pass too.
    if (run.exit_code != 0 && run.exit_code != also_success) {
        return exec_error("Command " + program + " failed", decode_lossy(run.stderr_bytes));
    }
    return std::move(run.stdout_bytes);
}

Result<std::string> decoded(Result<std::string> bytes, Trim trim) {
    if (!bytes)
        return bytes.error();
    std::string out = decode_lossy(*bytes);
    switch (trim) {
        case Trim::Both:
            // Qualified because the parameter named trim hides the function.
            return git::trim(out);
        case Trim::EndOnly:
            return trim_end(out);
        case Trim::None:
            return out;
    }
    // Reached only for a Trim value outside the three cases.
    return out;
}

std::vector<std::string> in_folder(const std::string& path, const std::vector<std::string>& args) {
    std::vector<std::string> full{"-C", path};
    full.insert(full.end(), args.begin(), args.end());
    return full;
}

Result<std::string> run_git_trimmed(const std::string& path, const std::vector<std::string>& args,
                                    Trim trim, int also_success = 0) {
    if (auto checked = validate_repo_path(path); !checked)
        return checked.error();
    return decoded(run_for_bytes("git", in_folder(path, args), {}, also_success), trim);
}

}  // namespace

Result<std::string> run_program(const std::string& program, const std::vector<std::string>& args,
                                Trim trim, const platform::SpawnOptions& options) {
    return decoded(run_for_bytes(program, args, options), trim);
}

Result<std::string> validate_repo_path(const std::string& path) {
    std::string trimmed = trim(path);
    if (trimmed.empty())
        return exec_error("Path cannot be empty");
    // Checked on the trimmed text: " -x" is refused like "-x", and " repo " passes and is returned
    // as "repo".
    if (trimmed.front() == '-')
        return exec_error("Path cannot start with '-'");
    return trimmed;
}

Result<std::string> run_git(const std::string& path, const std::vector<std::string>& args) {
    return run_git_trimmed(path, args, Trim::Both);
}

Result<std::string> run_git_accepting(const std::string& path, const std::vector<std::string>& args,
                                      int also_success) {
    return run_git_trimmed(path, args, Trim::Both, also_success);
}

Result<std::string> run_git_keep_start(const std::string& path,
                                       const std::vector<std::string>& args) {
    // Only trailing whitespace goes: "  x\n" becomes "  x".
    return run_git_trimmed(path, args, Trim::EndOnly);
}

// The output bytes are neither decoded nor trimmed; `input`, when given, is fed to git's standard
// input.
Result<std::string> run_git_bytes(const std::string& path, const std::vector<std::string>& args,
                                  std::optional<std::string> input) {
    if (auto checked = validate_repo_path(path); !checked)
        return checked.error();
    platform::SpawnOptions options;
    options.input = std::move(input);
    return run_for_bytes("git", in_folder(path, args), options);
}

Result<Unit> run_git_streamed(const std::string& path, const std::vector<std::string>& args,
                              std::function<void(std::string_view)> stream,
                              std::optional<std::string> input) {
    if (auto checked = validate_repo_path(path); !checked)
        return checked.error();
    platform::SpawnOptions options;
    options.input = std::move(input);
    // With stdout_stream set, output goes to the callback as it arrives; as_unit keeps only
    // success or the error, so any bytes run_for_bytes returns are discarded.
    options.stdout_stream = std::move(stream);
    return as_unit(run_for_bytes("git", in_folder(path, args), options));
}

}  // namespace ostrel::git
