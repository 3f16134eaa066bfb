#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/rgba_image.h"
#include "framework/tray_event.h"
#include "framework/tray_menu_item.h"

namespace ostrel::framework {

struct TrayIconSettings {
    std::optional<RgbaImage> image;
    std::string tooltip;
    std::string title;  // the tooltip stands in when empty
    bool visible = true;
    std::vector<TrayMenuItem> menu;  // top to bottom
    std::function<void(const std::string& item_id)> on_menu_event;
    std::function<void(const TrayIconEvent&)> on_icon_event;
};

// A tray icon: a StatusNotifierItem on the session bus with its menu served over dbusmenu.
// The notification-area host (the panel) finds it through the StatusNotifierWatcher; the
// item registers whenever a watcher appears. It leaves the bus when destroyed. An item
// takes the protocol's standard object path when no other item of the process holds it,
// and registers by bus name; the others have paths of their own and register by path.
class TrayIcon {
  public:
    // The registered icon, or the error text when the session bus cannot be reached or the
    // menu is more than the bus carries (tray_menu_refusal). An image that is not well formed
    // is left out.
    static std::unique_ptr<TrayIcon> create(TrayIconSettings settings, std::string& error);

    virtual ~TrayIcon() = default;

    // The identifier: the process id and a running counter joined by "-".
    virtual const std::string& id() const = 0;
    // The name the item holds on the session bus.
    virtual const std::string& bus_name() const = 0;
    // Whether a watcher took our registration and reports a host that shows items; false
    // for good once the bus dropped the connection (the icon is then gone from the panel).
    virtual bool host_present() const = 0;

    // Changes shown by the host at once (the item signals them on the bus).
    virtual void set_image(std::optional<RgbaImage> image) = 0;
    virtual void set_tooltip(const std::string& tooltip) = 0;
    virtual void set_title(const std::string& title) = 0;
    virtual void set_visible(bool visible) = 0;
    // The refusal, and nothing changed, when the menu is more than the bus carries.
    [[nodiscard]] virtual std::optional<std::string> set_menu(
        const std::vector<TrayMenuItem>& items) = 0;
};

}  // namespace ostrel::framework
