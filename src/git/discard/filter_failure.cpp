#include "git/discard/filter_failure.h"

#include <vector>

#include "git/fields.h"
#include "git/runner.h"

namespace ostrel::git {

std::optional<std::string> required_filter_of(const std::string& target_path,
                                              const std::string& path) {
    // "<path>\0filter\0<value>\0"; the value is a driver's name, or "unspecified", "unset", "set".
    const auto attribute = run_git_bytes(target_path, {"check-attr", "-z", "filter", "--", path});
    if (!attribute)
        return std::nullopt;
    const std::vector<std::string> fields = split_fields(*attribute, '\0');
    if (fields.size() < 3)
        return std::nullopt;
    const std::string& driver = fields[2];
    if (driver == "unspecified" || driver == "unset" || driver == "set")
        return std::nullopt;
    const auto required =
        run_git_bytes(target_path, {"config", "--type=bool", "filter." + driver + ".required"});
    if (!required || *required != "true\n")
        return std::nullopt;
    return driver;
}

}  // namespace ostrel::git
