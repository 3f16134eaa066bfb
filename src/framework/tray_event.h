#pragma once

namespace ostrel::framework {

enum class TrayEventKind { Click, DoubleClick, PointerEntered, PointerMoved, PointerLeft };
enum class MouseButton { Left, Right, Middle };
enum class ButtonState { Down, Up };

// What happened on the tray icon.
struct TrayIconEvent {
    TrayEventKind kind = TrayEventKind::Click;
    MouseButton button = MouseButton::Left;
    ButtonState state = ButtonState::Up;
};

}  // namespace ostrel::framework
