#pragma once

#include <string>
#include <vector>

namespace ostrel::lib {

// The records of `kelpo workspace list`'s JSON output (they never reach the page).
struct KelpoWorkspaceItem {
    std::string workspace_id;
    std::string label;
    bool focused = false;
};
struct KelpoWorkspaceListResult {
    std::vector<KelpoWorkspaceItem> workspaces;
};
struct KelpoWorkspaceListResponse {
    KelpoWorkspaceListResult result;
};

// Reads the list output strictly: each record an object (other members skipped, a known one
// twice or of another type refused) or an array of its fields in order; only white space
// around the value. Throws std::invalid_argument with the reader's message.
KelpoWorkspaceListResponse read_workspace_list(const std::string& text);

}  // namespace ostrel::lib
