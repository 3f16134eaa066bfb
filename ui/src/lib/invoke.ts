/** The page half of the command bridge, installed by the native side before any page script. */
interface CommandBridge {
  invoke(command: string, args?: object): Promise<unknown>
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
