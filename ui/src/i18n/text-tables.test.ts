import { describe, expect, it } from 'vitest'
import en from './locales/en.json'
import ja from './locales/ja.json'

type Table = { [key: string]: string | Table }

function flatten(table: Table, prefix = ''): Map<string, string> {
  const texts = new Map<string, string>()
  for (const [name, value] of Object.entries(table)) {
    const key = prefix + name
    if (typeof value === 'string') texts.set(key, value)
    else flatten(value, `${key}.`).forEach((text, inner) => texts.set(inner, text))
  }
  return texts
}

const placeholders = (text: string) => [...text.matchAll(/\{\{(\w+)\}\}/g)].map((m) => m[1]).sort()

describe('text tables', () => {
  const english = flatten(en)
  const japanese = flatten(ja)

  it('hold the same keys, every one a non-empty text', () => {
    expect([...japanese.keys()].sort()).toEqual([...english.keys()].sort())
    expect(english.size).toBe(171)
    for (const table of [english, japanese])
      for (const [key, text] of table) expect(text.trim(), key).not.toBe('')
  })

  it('use the same placeholders in both languages', () => {
    for (const [key, text] of english)
      expect(placeholders(japanese.get(key)!), key).toEqual(placeholders(text))
  })

  it('hold Japanese in the Japanese table, apart from the terms it keeps in Latin letters', () => {
    // Labels that are one such term alone; the other texts use these terms inside Japanese.
    const latinTerms = ['Branch', 'Worktree', 'feature/new-feature']
    const japaneseScript = /[\u3040-\u30ff\u4e00-\u9fff]/
    for (const [key, text] of japanese)
      if (!latinTerms.includes(text)) expect(text, key).toMatch(japaneseScript)
  })

  it('use only the known placeholder names', () => {
    const known = ['copies', 'count', 'error', 'name', 'progress', 'trackedCount', 'untrackedCount', 'version', 'warning']
    for (const text of [...english.values(), ...japanese.values()])
      for (const name of placeholders(text)) expect(known).toContain(name)
  })
})
