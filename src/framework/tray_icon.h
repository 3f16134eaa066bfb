#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/rgba_image.h"
#include "framework/tray_event.h"

namespace ostrel::framework {

struct TrayMenuItem {
    std::string id;
    std::string text;
};

struct TrayIconSettings {
    std::optional<RgbaImage> image;
    std::string tooltip;
    std::vector<TrayMenuItem> menu;  // top to bottom
    std::function<void(const std::string& item_id)> on_menu_event;
    std::function<void(const TrayIconEvent&)> on_icon_event;
};

// A tray icon: a StatusNotifierItem on the session bus with its menu served over dbusmenu.
// The notification-area host (the panel) finds it through the StatusNotifierWatcher; the
// item registers whenever a watcher appears. It leaves the bus when destroyed.
class TrayIcon {
  public:
    // The registered icon, or the error text when the session bus cannot be reached. An
    // image that is not well formed is left out.
    static std::unique_ptr<TrayIcon> create(TrayIconSettings settings, std::string& error);

    virtual ~TrayIcon() = default;

    // The identifier: the process id and a running counter joined by "-".
    virtual const std::string& id() const = 0;
    // The name the item holds on the session bus.
    virtual const std::string& bus_name() const = 0;
    // Whether a watcher took our registration and reports a host that shows items.
    virtual bool host_present() const = 0;
};

}  // namespace ostrel::framework
