#include "git/branch_name.h"

namespace ostrel::git {

Result<Unit> validate_branch_name(const std::string& name) {
    if (name.empty())
        return exec_error("Branch name cannot be empty");
    if (name.front() == '-')
        return exec_error("Branch name cannot start with '-'");
    // The order here, not the order in the name, decides which character is named.
    for (char c : {' ', '~', '^', ':', '?', '*', '[', '\\'}) {
        if (name.find(c) != std::string::npos)
            return exec_error(std::string("Branch name contains invalid character: '") + c + "'");
    }
    if (name.find("..") != std::string::npos || name.back() == '.' || name.ends_with(".lock"))
        return exec_error("Branch name contains invalid sequence");
    // git reads "@{" as a reflog or previous-branch reference ("@{-1}"), never as a name.
    if (name.find("@{") != std::string::npos)
        return exec_error("Branch name contains invalid sequence: '@{'");
    return Unit{};
}

}  // namespace ostrel::git
