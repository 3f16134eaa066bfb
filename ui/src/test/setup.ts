import '@testing-library/jest-dom/vitest'
import { cleanup, configure } from '@testing-library/react'
import { afterEach, beforeAll, vi } from 'vitest'
import i18n, { setupI18n } from '@/i18n/setup-i18n'

// jsdom lacks what the Radix primitives measure and position with.
class NoResizeObserver {
  observe() {}
  unobserve() {}
  disconnect() {}
}
globalThis.ResizeObserver ??= NoResizeObserver as unknown as typeof ResizeObserver
Element.prototype.scrollIntoView ??= () => {}
// jsdom lays nothing out; a window-high box lets virtualised lists show their first rows.
Object.defineProperty(HTMLElement.prototype, 'clientHeight', { configurable: true, get: () => 720 })
Element.prototype.hasPointerCapture ??= () => false
Element.prototype.releasePointerCapture ??= () => {}

// jsdom paints nothing: calls wait for no frame (a test that checks the order fakes it itself).
vi.mock('@/lib/after-paint', () => ({ afterPaint: vi.fn(() => Promise.resolve()) }))

// The screens off the first screen load their code on first use, which a busy machine slows:
// a wait only ends a hang, so it is far above what the slowest one takes when idle.
configure({ asyncUtilTimeout: 30_000 })

beforeAll(async () => {
  await setupI18n()
})

afterEach(async () => {
  cleanup()
  await i18n.changeLanguage('en')
  localStorage.clear()
  document.documentElement.className = ''
})
