/*
 * Test helpers that run shell commands through `sh`: a local repository with a fetched bare
 * origin, trimmed git output, and a shortcut to the ExecError inside a GitError.
 */
#include "repo_fixture.h"

namespace ostrel::testing {

std::string repo_with_remote(const TempDir& dir) {
    sh("git init -q --bare remote.git && git init -q repo && cd repo && "
       "git commit -q --allow-empty -m init && git remote add origin ../remote.git && "
       "git push -q origin main && git switch -q -c feature && "
       "git commit -q --allow-empty -m 'remote feature' && git push -q origin feature && "
       "git switch -q main && git branch -q -D feature && git fetch -q origin",
       dir.path());
    return (dir.path() / "repo").string();
}

std::string git_out(const std::string& folder, const std::string& args) {
    std::string out = sh("git " + args, folder);
    // Only trailing line feeds are removed; leading blanks and a carriage return before the final
    // line feed stay.
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

const git::ExecError& exec_of(const git::GitError& error) {
    // std::get throws std::bad_variant_access when the error holds another alternative, which
    // fails the calling test.
    return std::get<git::ExecError>(error);
}

}  // namespace ostrel::testing
