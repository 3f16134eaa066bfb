#pragma once

#include "lib/app_handle.h"

namespace ostrel::lib {

// The application handle without a window, for developer tools and tests: the manifest's
// version, a restart that only ends the process (there is nothing to bring back), and the
// desktop's file manager through the same opener as the window's.
class HeadlessApp : public AppHandle {
  public:
    std::string package_version() const override;
    [[noreturn]] void restart() override;
    std::optional<std::string> open_folder(const std::string& path) override;
    std::optional<std::string> reveal_item(const std::string& path) override;
};

}  // namespace ostrel::lib
