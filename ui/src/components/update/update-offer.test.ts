import { describe, expect, it } from 'vitest'
import { MAX_SHOWN_NOTES, MAX_SHOWN_NOTE_LINES, downloadPercent, shownNotes } from './update-offer'

describe('downloadPercent', () => {
  it.each([
    [0, 0, 0],
    [500, 0, 0], // no length given: the bar does not move
    [0, 1000, 0],
    [5, 1000, 1], // 0.5 rounds up
    [4, 1000, 0],
    [333, 1000, 33],
    [995, 1000, 100],
    [1000, 1000, 100],
    [1500, 1000, 100], // more than announced: stops at 100
    [1, 3, 33],
    [2, 3, 67],
  ])('%i of %i bytes is %i%%', (received, total, percent) => {
    expect(downloadPercent(received, total)).toBe(percent)
  })
})

describe('shownNotes', () => {
  const max = MAX_SHOWN_NOTES
  const lines = MAX_SHOWN_NOTE_LINES
  const longLines = `${'w'.repeat(200)}\n`.repeat(500)
  it.each([
    ['short notes', 'a\nb', 'a\nb'],
    ['exactly the limit', 'x'.repeat(max), 'x'.repeat(max)],
    ['exactly the lines', 'a\n'.repeat(lines), 'a\n'.repeat(lines)],
    ['150,000 short lines', 'a\n'.repeat(150_000), `${'a\n'.repeat(lines)}…`],
    ['long lines', longLines, `${longLines.slice(0, max)}…`],
    ['one character over', 'y'.repeat(max + 1), `${'y'.repeat(max)}…`],
    ['a pair cut at the limit', `${'z'.repeat(max - 1)}😀tail`, `${'z'.repeat(max - 1)}…`],
  ])('%s', (_name, notes, shown) => {
    expect(shownNotes(notes)).toBe(shown)
  })
})
