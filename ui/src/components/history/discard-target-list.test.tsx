import { render, screen } from '@testing-library/react'
import { expect, it } from 'vitest'
import { isolated } from '@/test/isolated-text'
import { DiscardTargetList } from './discard-target-list'
import type { ListedTarget } from './discard-targets'

const PREFIX = 'src/module-01/very/deep/folder/structure/file-with-a-fairly-long-name'
const target = (path: string, old_path: string | null = null): ListedTarget => ({
  path,
  old_path,
  is_untracked: false,
  status: old_path === null ? 'modified' : 'renamed',
})

// A line cut by its width gives its whole text on hover (title) and to a screen reader (its name).
it.each([
  ['six paths that share a long prefix', [1, 2, 3, 4, 5, 6].map((n) => target(`${PREFIX}-${n}.ts`))],
  [
    'a rename',
    [target(`${PREFIX}-new.ts`, `${PREFIX}-old.ts`)],
    [`${isolated(`${PREFIX}-old.ts`)} → ${isolated(`${PREFIX}-new.ts`)}`],
  ],
  ['a name with a direction override', [target('rlo/\u202Egnp.exe')], ['rlo/<U+202E>gnp.exe']],
] as [string, ListedTarget[], string[]?][])('%s: every line names its whole target', (_case, targets, texts) => {
  render(<DiscardTargetList targets={targets} />)
  const expected = texts ?? targets.map((t) => t.path)
  const lines = screen.getAllByRole('listitem')
  expect(lines.map((line) => line.getAttribute('title'))).toEqual(expected)
  for (const [index, text] of expected.entries())
    expect(screen.getByRole('listitem', { name: text })).toBe(lines[index])
})
