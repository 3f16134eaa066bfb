import { describe, expect, it } from 'vitest'
import { boundedOutput, SHOWN_OUTPUT_LIMIT } from './bounded-output'
import { errorMessage } from './error-message'

describe('boundedOutput', () => {
  it.each([
    { name: 'short text', text: 'abc', limit: 5, shown: 'abc' },
    { name: 'text at the limit', text: 'abcde', limit: 5, shown: 'abcde' },
    { name: 'text over the limit', text: 'abcdefg', limit: 5, shown: '[2 characters before this were cut]\ncdefg' },
    { name: 'a pair split at the cut', text: 'ab😀cd', limit: 3, shown: '[4 characters before this were cut]\ncd' },
    { name: 'a pair kept whole', text: 'ab😀cd', limit: 4, shown: '[2 characters before this were cut]\n😀cd' },
  ])('$name', ({ text, limit, shown }) => {
    expect(boundedOutput(text, limit)).toBe(shown)
  })

  it('bounds what an error record shows, keeping the end where the reason is', () => {
    const stderr = 'x'.repeat(10 * 1024 * 1024) + '\nfatal: the reason'
    const shown = errorMessage({ code: 'HookScriptFailed', details: { code: 1, stderr, stdout: '' } })
    expect(shown.length).toBeLessThan(SHOWN_OUTPUT_LIMIT + 100)
    expect(shown.startsWith(`[${stderr.length - SHOWN_OUTPUT_LIMIT} characters before this were cut]\n`)).toBe(true)
    expect(shown.endsWith('\nfatal: the reason')).toBe(true)
    expect(errorMessage(new Error('m'.repeat(100_000))).length).toBeLessThan(SHOWN_OUTPUT_LIMIT + 100)
  })
})
