import { render } from '@testing-library/react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { CommitRefLabels } from './commit-ref-labels'
import { CommitRow } from './commit-row'
import { commit } from './graph/graph-fixtures'

const labels = (count: number, name: (i: number) => string) =>
  Array.from({ length: count }, (_, i) => name(i))

// A label takes at least 20 px, so 7680 px (a window across an 8K screen) hold at most 384.
it.each([
  ['a few refs: every label', labels(3, (i) => `v${i}`), 3, 3],
  ['5,000 branches', labels(5000, (i) => `origin/release-${i}`), 130, 384],
  ['5,000 short tags', labels(5000, (i) => `tag: ${i}`), 130, 384],
])('draws the leading labels of %s, no fewer than could show', (_case, refs, least, most) => {
  const { container } = render(<CommitRefLabels refs={refs} />)
  const shown = [...container.querySelectorAll('[data-slot="badge"]')].map((badge) => badge.textContent)
  expect(shown.length).toBeGreaterThanOrEqual(least)
  expect(shown.length).toBeLessThanOrEqual(most)
  expect(shown).toEqual(refs.slice(0, shown.length))
})

describe('labels giving way before the subject', () => {
  // Drawn widths the page would give: a 10 px frame and 6 px a character.
  beforeEach(() => {
    vi.spyOn(HTMLElement.prototype, 'offsetWidth', 'get').mockImplementation(function (
      this: HTMLElement,
    ) {
      return 10 + 6 * (this.textContent ?? '').length
    })
  })
  afterEach(() => vi.restoreAllMocks())

  const worktrees = labels(33, (i) => `wt-${String(i).padStart(2, '0')}`)
  it.each([
    ['labels that fit: all, no count', ['HEAD -> main', 'v1'], ['HEAD -> main', 'v1'], null],
    [
      'one too many: the count takes its place',
      ['HEAD -> main', 'origin/main', 'tag: v1'],
      ['HEAD -> main', 'origin/main', '+1'],
      'tag: v1',
    ],
    [
      '33 worktree branches',
      worktrees,
      ['wt-00', 'wt-01', 'wt-02', '+30'],
      worktrees.slice(3).join(', '),
    ],
    ['one label wider than the room: cut', ['x'.repeat(100)], ['x'.repeat(100)], null],
  ])('%s', (_case, refs, shown, rest) => {
    const { container } = render(<CommitRefLabels refs={refs} room={200} />)
    const drawn = [...container.querySelectorAll('[data-slot="badge"]')]
    expect(drawn.map((badge) => badge.textContent)).toEqual(shown)
    const more = drawn.find((badge) => badge.textContent!.startsWith('+'))
    expect(more?.getAttribute('title') ?? null).toBe(rest)
    expect(container.firstElementChild).toHaveStyle({ maxWidth: '200px' })
  })

  it('fits again in a new room without drawing every label anew', () => {
    const { container, rerender } = render(<CommitRefLabels refs={worktrees} room={200} />)
    rerender(<CommitRefLabels refs={worktrees} room={400} />)
    const drawn = [...container.querySelectorAll('[data-slot="badge"]')]
    expect(drawn.map((badge) => badge.textContent).at(-1)).toBe('+25')
  })
})

it('titles a row with labels with its subject and every ref', () => {
  const refs = labels(33, (i) => `wt-${i}`)
  const { container } = render(
    <CommitRow
      commit={{ ...commit('c1'), message: 'Fix the parser', refs }}
      index={0}
      top={0}
      graphShown={false}
      graphColumnWidth={undefined}
      labelRoom={120}
      graphRow={undefined}
      isSelected={false}
      onSelect={() => {}}
      hashTexts={{ copy: 'Copy', copied: 'Copied', copyFailed: 'Failed' }}
    />,
  )
  const cell = container.querySelector('[title]')!
  expect(cell.getAttribute('title')!.split('\n')).toEqual(['Fix the parser', refs.join(', ')])
})
