#pragma once

#include <string>
#include <vector>

#include "lib/window_port.h"

namespace ostrel::lib {

// The label of the program's one window.
inline constexpr std::string_view kMainWindowLabel = "main";

enum class WindowEvent { CloseRequested, Other };

// What a window-event handler tells the framework about the event it was given.
enum class CloseDecision { Allow, Prevent };

enum class TrayEventKind { Click, DoubleClick, PointerEntered, PointerMoved, PointerLeft };
enum class MouseButton { Left, Right, Middle };
enum class ButtonState { Down, Up };

struct TrayIconEvent {
    TrayEventKind kind = TrayEventKind::Click;
    MouseButton button = MouseButton::Left;
    ButtonState state = ButtonState::Up;
};

// Ids of the tray menu's items.
inline constexpr std::string_view kMenuShow = "show";
inline constexpr std::string_view kMenuQuit = "quit";

// A close request hides `window` (minimizes it when no tray host could bring it back);
// every other event is left alone.
CloseDecision on_window_event(ShellPort& app, WindowPort& window, WindowEvent event);

// A left click released on the tray icon toggles the main window.
void on_tray_icon_event(ShellPort& app, const TrayIconEvent& event);

// "show" brings the main window forward; "quit" ends the process with exit code 0.
void on_menu_event(ShellPort& app, std::string_view item_id);

// A second start brings the main window forward; what it was started with is not used.
void on_second_instance(ShellPort& app, const std::vector<std::string>& arguments,
                        const std::string& folder);

}  // namespace ostrel::lib
