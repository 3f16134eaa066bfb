#pragma once

#include <memory>

#include "framework/app.h"
#include "framework/tray_icon.h"
#include "lib/setup_app.h"

namespace ostrel::lib {

// The program's handlers and setup hook over the running application: its windows, its
// exit, the tray icon that the setup hook builds and keeps until the clean-up at exit.
class AppShell final : public SetupHost {
  public:
    explicit AppShell(framework::App& app) : app_(app) {}

    framework::Window* find_window(std::string_view label) override;
    bool request_exit(int exit_code) override;
    [[noreturn]] void exit_after_cleanup(int exit_code) override;
    bool tray_host_present() override;
    std::string package_version() override;
    std::optional<framework::RgbaImage> default_window_icon() override;
    std::optional<std::string> add_tray_icon(framework::TrayIconSettings settings) override;

  private:
    framework::App& app_;
    std::unique_ptr<framework::TrayIcon> tray_;
};

// The shell of this process's one application, made on first use.
AppShell& app_shell(framework::App& app);

// The window-event handler as the framework calls it.
void handle_window_event(framework::App& app, framework::Window& window,
                         framework::WindowEvent& event);

}  // namespace ostrel::lib
