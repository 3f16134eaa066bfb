import { vi } from 'vitest'

/** A stand-in for the system colour-scheme query whose answer a test can flip. */
export function fakeSystemDarkMode(initiallyDark: boolean) {
  let dark = initiallyDark
  const listeners = new Set<() => void>()
  const query = {
    get matches() {
      return dark
    },
    media: '(prefers-color-scheme: dark)',
    addEventListener: (_type: string, listener: () => void) => listeners.add(listener),
    removeEventListener: (_type: string, listener: () => void) => listeners.delete(listener),
  }
  vi.stubGlobal(
    'matchMedia',
    vi.fn(() => query),
  )
  return {
    setDark(next: boolean) {
      dark = next
      listeners.forEach((listener) => listener())
    },
    listenerCount: () => listeners.size,
  }
}
