import { describe, expect, it } from 'vitest'
import { ReplyGuard } from './reply-guard'

describe('ReplyGuard', () => {
  it('keeps only the latest request current', () => {
    const guard = new ReplyGuard()
    const first = guard.begin()
    const watcher = guard.current()
    expect([first(), watcher()]).toEqual([true, true])
    const second = guard.begin()
    expect([first(), watcher(), second()]).toEqual([false, false, true])
    guard.invalidate()
    expect(second()).toBe(false)
  })
})
