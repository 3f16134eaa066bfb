import { act } from '@testing-library/react'
import { vi } from 'vitest'

type Handler = (args: object) => unknown

interface WaitingCall {
  command: string
  args: object
  resolve: (value: unknown) => void
  reject: (reason: unknown) => void
}

/**
 * Installs a command bridge that answers as the program does: one call at a time, in the order
 * asked, and here only when the test says so. A handler runs when its call's turn comes (as git
 * reads the repository then), so what changed meanwhile shows in the reply; a thrown value
 * rejects the call.
 */
export function serialBridge(handlers: Record<string, Handler>) {
  const waiting: WaitingCall[] = []
  const invoke = vi.fn(
    (command: string, args: object = {}) =>
      new Promise((resolve, reject) => waiting.push({ command, args, resolve, reject })),
  )
  vi.stubGlobal('__OSTREL__', Object.freeze({ invoke }))

  /** Answers `count` calls (every one waiting, and those they lead to, by default). */
  async function answer(count = Infinity) {
    for (let answered = 0; answered < count; answered++) {
      await act(async () => {}) // the effects of the last answer ask their calls first
      const call = waiting.shift()
      if (!call) return
      await act(async () => {
        const handler = handlers[call.command]
        try {
          if (!handler) throw `Command ${call.command} not found`
          call.resolve(handler(call.args))
        } catch (error) {
          call.reject(error)
        }
      })
    }
  }

  return { invoke, answer }
}
