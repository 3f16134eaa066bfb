import { render } from '@testing-library/react'
import { expect, it } from 'vitest'
import { CommitRefLabels } from './commit-ref-labels'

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
