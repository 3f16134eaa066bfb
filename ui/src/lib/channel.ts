/** A channel the native side sends messages on, in order, while a command runs. */
export interface Channel<T> {
  onmessage: (message: T) => void
}

interface ChannelBridge {
  Channel: new (onmessage?: (message: unknown) => void) => Channel<unknown>
}

declare global {
  interface Window {
    readonly __OSTREL_CHANNEL__?: ChannelBridge
  }
}

/**
 * A new channel whose messages go to `onmessage`; pass it among a command's arguments.
 * Without the native side (a plain browser) it is an inert object that never hears anything.
 */
export function createChannel<T>(onmessage: (message: T) => void): Channel<T> {
  const bridge = window.__OSTREL_CHANNEL__
  if (!bridge) return { onmessage }
  return new bridge.Channel(onmessage as (message: unknown) => void) as Channel<T>
}
