/** The page half of the command bridge, installed by the native side before any page script. */
interface CommandBridge {
  invoke(command: string, args?: object): Promise<unknown>
  /** Resolves once the window has drawn the frames the page painted before the call. */
  drawn?(): Promise<void>
}

declare global {
  interface Window {
    readonly __OSTREL__?: CommandBridge
  }
}

/**
 * Calls a native command. Resolves with its JSON result; rejects with the raw error value
 * (a `GitError` record, or a text when the call was refused before the command ran).
 */
export function invoke<T = unknown>(command: string, args: object = {}): Promise<T> {
  const bridge = window.__OSTREL__
  if (!bridge) return Promise.reject('Command bridge is not available')
  return bridge.invoke(command, args) as Promise<T>
}

/**
 * Resolves once the window has drawn what the page painted before the call; at once without a
 * native side that can tell, and also when asking fails: a busy state not shown must not stop
 * the call it announces.
 */
export function windowDrawn(): Promise<void> {
  const drawn = window.__OSTREL__?.drawn
  if (!drawn) return Promise.resolve()
  return drawn().catch(() => undefined)
}
