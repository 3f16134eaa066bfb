/*
 * Decides when a name holding U+FFFD must be refused because it may be a lossy reading of a name
 * that is not UTF-8. The disk check walks the name's folders from root. At each component holding
 * U+FFFD, it lists that folder for a real entry that is not UTF-8 and decodes to the same text.
 * The index check looks for an index path that is not UTF-8 and whose lossy reading equals the
 * name or lies under it.
 */
#include "git/lossy_name.h"

#include <filesystem>
#include <string_view>

#include "input/utf8.h"

namespace ostrel::git {

namespace {

// U+FFFD encoded in UTF-8, the mark a lossy reading leaves.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool holds_a_lossy_reading_of(const std::filesystem::path& folder, const std::string& name) {
    // A folder that cannot be listed, or an error partway through, ends the scan with no match, so
    // the name is not refused on that account.
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string real = entry->path().filename().string();
        if (!input::is_valid_utf8(real) && input::decode_lossy(real) == name)
            return true;
    }
    return false;
}

bool may_stand_for_a_name_not_utf8(const std::string& root, const std::string& relative) {
    if (!holds_replacement(relative))
        return false;
    std::filesystem::path folder = root;
    // Components are checked from the root outward, each against the folder that holds it. The
    // first match stops the scan.
    for (const std::filesystem::path& part : std::filesystem::path(relative)) {
        const std::string name = part.string();
        if (name.find(kReplacement) != std::string::npos && holds_a_lossy_reading_of(folder, name))
            return true;
        folder /= part;
    }
    return false;
}

std::optional<GitError> refusal_of(const std::string& relative) {
    return exec_error("File name is not valid UTF-8: " + relative);
}

}  // namespace

bool holds_replacement(const std::string& name) {
    return name.find(kReplacement) != std::string::npos;
}

std::optional<GitError> lossy_name_refusal(const std::string& root, const std::string& relative) {
    if (!may_stand_for_a_name_not_utf8(root, relative))
        return std::nullopt;
    return refusal_of(relative);
}

std::optional<GitError> lossy_index_name_refusal(const std::set<std::string>& index_paths,
                                                 const std::string& name,
                                                 const std::string& relative) {
    if (!holds_replacement(name))
        return std::nullopt;
    for (const std::string& indexed : index_paths) {
        if (input::is_valid_utf8(indexed))
            continue;
        const std::string read = input::decode_lossy(indexed);
        // The '/' prefix match refuses a folder target whose tracked contents carry such names,
        // e.g. a folder name against an index path that reads as that name plus "/x".
        if (read == name || read.starts_with(name + "/"))
            return refusal_of(relative);
    }
    return std::nullopt;
}

}  // namespace ostrel::git
