#pragma once

#include <string_view>

#include <webkit2/webkit2.h>

namespace ostrel::framework {

// How long a page waits at most for the window to draw: a window that draws nothing (hidden,
// covered, its frame clock stopped) must not hold the page's next call for long.
inline constexpr guint kDrawnFrameLimitMs = 2000;

// Answers `reply` (with null) once the window shows, at the view's top-left pixel, the colour
// `mark` ("r,g,b") that the page painted there after its own state: the frame that holds it is
// then on the display. After `limit_ms` without it, and at once when the view is not on screen
// or the mark cannot be read, it answers too: a busy state not shown must not stop the call.
void reply_after_drawn_frame(WebKitWebView* view, JSCContext* context,
                             WebKitScriptMessageReply* reply, std::string_view mark,
                             guint limit_ms = kDrawnFrameLimitMs);

}  // namespace ostrel::framework
