/**
 * The window draws a frame the page has painted only when its main thread is free, and a command
 * holds that thread while it runs: the page's next two frames are painted, then the window is
 * given time to draw the last one before the call goes out.
 */
const WINDOW_DRAW_MS = 100

/** Resolves once the state set before the call is on screen, so a busy state shows during it. */
export function afterPaint(): Promise<void> {
  return new Promise((resolve) =>
    requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(resolve, WINDOW_DRAW_MS))),
  )
}
