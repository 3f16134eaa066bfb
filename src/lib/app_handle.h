#pragma once

#include <optional>
#include <string>

namespace ostrel::lib {

// What the running application offers to commands: its package information, restart and
// the opener. The shell serves it over the real window; tools serve it headless.
class AppHandle {
  public:
    virtual ~AppHandle() = default;

    // The package version in semantic-version form, e.g. "0.7.1".
    virtual std::string package_version() const = 0;

    // Runs the clean-up before exit, starts the program again with the same arguments and
    // ends this process with exit code 0.
    [[noreturn]] virtual void restart() = 0;

    // The opener. Each gives absent on success or the display text of its error.
    virtual std::optional<std::string> open_folder(const std::string& path) = 0;
    virtual std::optional<std::string> reveal_item(const std::string& path) = 0;
};

}  // namespace ostrel::lib
