#include "git/runner.h"

#include "git/text.h"

namespace ostrel::git {

Result<std::string> run_program(const std::string& program, const std::vector<std::string>& args,
                                Trim trim, const platform::SpawnOptions& options) {
    platform::CapturedRun run = platform::run_captured(program, args, options);
    if (run.start_failure) {
        return exec_error("Failed to execute " + program + ": " + *run.start_failure);
    }
    if (run.exit_code != 0) {
        return exec_error("Command " + program + " failed", decode_lossy(run.stderr_bytes));
    }
    std::string out = decode_lossy(run.stdout_bytes);
    switch (trim) {
        case Trim::Both:
            return git::trim(out);
        case Trim::EndOnly:
            return trim_end(out);
        case Trim::None:
            return out;
    }
    return out;
}

Result<std::string> validate_repo_path(const std::string& path) {
    std::string trimmed = trim(path);
    if (trimmed.empty())
        return exec_error("Path cannot be empty");
    if (trimmed.front() == '-')
        return exec_error("Path cannot start with '-'");
    return trimmed;
}

namespace {

Result<std::string> run_git_trimmed(const std::string& path, const std::vector<std::string>& args,
                                    Trim trim) {
    if (auto checked = validate_repo_path(path); !checked)
        return checked.error();
    std::vector<std::string> full{"-C", path};
    full.insert(full.end(), args.begin(), args.end());
    return run_program("git", full, trim);
}

}  // namespace

Result<std::string> run_git(const std::string& path, const std::vector<std::string>& args) {
    return run_git_trimmed(path, args, Trim::Both);
}

Result<std::string> run_git_keep_start(const std::string& path,
                                       const std::vector<std::string>& args) {
    return run_git_trimmed(path, args, Trim::EndOnly);
}

}  // namespace ostrel::git
