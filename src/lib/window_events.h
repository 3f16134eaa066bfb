#pragma once

#include <string>
#include <vector>

#include "framework/tray_event.h"
#include "lib/shell_port.h"
#include "tray/menu_ids.h"

namespace ostrel::lib {

// The label of the program's one window.
inline constexpr std::string_view kMainWindowLabel = "main";

enum class WindowEvent { CloseRequested, Other };

// What a window-event handler tells the framework about the event it was given.
enum class CloseDecision { Allow, Prevent };

using framework::ButtonState;
using framework::MouseButton;
using framework::TrayEventKind;
using framework::TrayIconEvent;

// A close request hides `window` (minimizes it when no tray host could bring it back);
// every other event is left alone.
CloseDecision on_window_event(ShellPort& app, framework::Window& window, WindowEvent event);

// A left click released on the tray icon toggles the main window.
void on_tray_icon_event(ShellPort& app, const TrayIconEvent& event);

// "show" brings the main window forward; "quit" ends the process with exit code 0.
void on_menu_event(ShellPort& app, std::string_view item_id);

// A second start brings the main window forward; what it was started with is not used.
void on_second_instance(ShellPort& app, const std::vector<std::string>& arguments,
                        const std::string& folder);

}  // namespace ostrel::lib
