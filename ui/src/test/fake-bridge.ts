import { vi } from 'vitest'

type Handler = (args: object) => unknown

/**
 * Installs a command bridge answering from a table: a handler's return value resolves the call,
 * a thrown value rejects it with that value unchanged.
 */
export function fakeBridge(handlers: Record<string, Handler>) {
  const invoke = vi.fn(async (command: string, args: object = {}) => {
    const handler = handlers[command]
    if (!handler) throw `Command ${command} not found`
    return handler(args)
  })
  vi.stubGlobal('__OSTREL__', Object.freeze({ invoke }))
  return invoke
}
