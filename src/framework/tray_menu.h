#pragma once

#include <functional>
#include <string>
#include <vector>

#include "framework/tray_icon.h"

typedef struct _DbusmenuServer DbusmenuServer;
typedef struct _DbusmenuMenuitem DbusmenuMenuitem;

namespace ostrel::framework {

// A tray icon's menu, served on the session bus over the dbusmenu protocol; the host asks
// for it and shows it, and reports a choice back as an event that reaches `on_chosen`.
class TrayMenu {
  public:
    TrayMenu(const std::string& object_path, const std::vector<TrayMenuItem>& items,
             std::function<void(const std::string& item_id)> on_chosen);
    ~TrayMenu();
    // The host is told of the new items and asks for them again. The items replaced are freed
    // at once, not left to the main loop's idle time, which a burst of calls never reaches.
    void set_items(const std::vector<TrayMenuItem>& items);
    TrayMenu(const TrayMenu&) = delete;
    TrayMenu& operator=(const TrayMenu&) = delete;

  private:
    DbusmenuServer* server_;
    DbusmenuMenuitem* root_;  // the server's for good: its children are what changes
    std::function<void(const std::string& item_id)> on_chosen_;
};

}  // namespace ostrel::framework
