import { describe, expect, it } from 'vitest'
import {
  MAX_SHOWN_NOTES,
  MAX_SHOWN_NOTE_LINES,
  MAX_SHOWN_VERSION,
  downloadPercent,
  shownNotes,
  shownVersion,
} from './update-offer'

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

describe('shownNotes with combining marks', () => {
  // Real texts, with up to four marks on a character, are shown as written around the flood.
  const texts = [
    'Faster history\n  - fixed',
    '履歴の表示が速くなりました。アップデートしてください。',
    '👨‍👩‍👧‍👦 🧑🏻‍❤️‍💋‍🧑🏼 🏳️‍🌈 👁️‍🗨️ #️⃣ 🏴󠁧󠁢󠁳󠁣󠁴󠁿',
    'Tiếng Việt có dấu: ệ ở ữ'.normalize('NFD'),
    'क्षत्रिय स्त्री हिन्दी',
    'בְּרֵאשִׁ֖ית',
    'e\u0300\u0301\u0302\u0303',
  ].join('\n')
  const acute = '\u0301'
  it.each([
    ['300,000 acute accents', `a${acute.repeat(300_000)}`, `a${acute.repeat(4)}`],
    ['five marks', `o${acute.repeat(5)}`, `o${acute.repeat(4)}`],
    ['mixed Mn, Mc and Me', `x${'\u0308\u0903\u20dd'.repeat(20_000)}`, 'x\u0308\u0903\u20dd\u0308'],
    ['variation selectors', `y${'\ufe0f'.repeat(100_000)}`, `y${'\ufe0f'.repeat(4)}`],
  ])('%s keep four', (_name, flood, kept) => {
    expect(shownNotes(`${texts}${flood}${texts}`)).toBe(`${texts}${kept}${texts}`)
  })

  it('cuts the notes after the marks are dropped', () => {
    const kept = `a${acute.repeat(4)}`
    const whole = kept.repeat(Math.ceil(MAX_SHOWN_NOTES / kept.length))
    expect(shownNotes(`a${acute.repeat(10)}`.repeat(50_000))).toBe(
      `${whole.slice(0, MAX_SHOWN_NOTES)}…`,
    )
  })
})

describe('shownVersion', () => {
  const max = MAX_SHOWN_VERSION
  it.each([
    ['exactly the limit', `1.0.0-${'r'.repeat(max - 6)}`, `1.0.0-${'r'.repeat(max - 6)}`],
    ['one over', `1.0.0-${'r'.repeat(max - 5)}`, `1.0.0-${'r'.repeat(max - 6)}…`],
    ['900,000 digits', `1${'0'.repeat(899_999)}.0.0`, `1${'0'.repeat(max - 1)}…`],
    ['a 900 KB pre-release', `1.0.0-${'a'.repeat(900_000)}`, `1.0.0-${'a'.repeat(max - 6)}…`],
    ['a 900 KB build tag', `1.0.0+${'b'.repeat(900_000)}`, `1.0.0+${'b'.repeat(max - 6)}…`],
  ])('%s', (_name, version, shown) => {
    expect(shownVersion(version)).toBe(shown)
  })
})
