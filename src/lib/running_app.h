#pragma once

#include "framework/app.h"
#include "lib/app_handle.h"

namespace ostrel::lib {

// The application handle over the running application and its window.
class RunningApp : public AppHandle {
  public:
    explicit RunningApp(framework::App& app) : app_(app) {}

    std::string package_version() const override;
    [[noreturn]] void restart() override;
    std::optional<std::string> open_folder(const std::string& path) override;
    std::optional<std::string> reveal_item(const std::string& path) override;

  private:
    framework::App& app_;
};

}  // namespace ostrel::lib
