import { windowDrawn } from './invoke'

/**
 * The window draws a frame the page has painted only when its main thread is free, and a command
 * holds that thread while it runs: the page paints its next two frames, then asks the native side,
 * which answers once the display shows a frame painted after them (or after a bounded wait); only
 * then does the call go out.
 */
export function afterPaint(): Promise<void> {
  return new Promise<void>((resolve) =>
    requestAnimationFrame(() => requestAnimationFrame(() => resolve())),
  ).then(windowDrawn)
}
