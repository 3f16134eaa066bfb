import { render } from '@testing-library/react'
import { describe, expect, it } from 'vitest'
import { CommitGraphRow } from './commit-graph-row'
import { commit } from './graph-fixtures'
import { type GraphRow, LANE_COLORS } from './graph-row'
import { layoutCommitGraph } from './layout-commit-graph'

const [blue, orange] = LANE_COLORS
// M merges F into A; F then joins A's parent B (the worked merge example).
const mergeRows = layoutCommitGraph([
  commit('M', 'A', 'F'),
  commit('F', 'B'),
  commit('A', 'B'),
  commit('B', 'C'),
  commit('C'),
])

function draw(graphRow: GraphRow | undefined, isSelected = false) {
  const { container, rerender } = render(
    <CommitGraphRow graphRow={graphRow} isSelected={isSelected} />,
  )
  return { container, rerender, svg: container.querySelector('svg') }
}

const bridgeLines = (container: HTMLElement, which: 0 | 1) =>
  [...container.querySelectorAll('[data-slot=lane-bridge]')[which].children].map((line) => [
    (line as HTMLElement).style.left,
    (line as HTMLElement).style.backgroundColor,
  ])

describe('CommitGraphRow', () => {
  it('draws a 24 px placeholder without a row', () => {
    const { container, svg } = draw(undefined)
    expect(svg).toBeNull()
    expect(container.firstElementChild).toHaveStyle({ width: '24px' })
  })

  it.each([
    { maxLanes: 1, width: 24 },
    { maxLanes: 2, width: 35 },
    { maxLanes: 4, width: 63 },
  ])('is $width px wide for $maxLanes lanes and one row tall', ({ maxLanes, width }) => {
    const { svg } = draw({ ...mergeRows.get('F')!, maxLanes })
    expect([svg!.getAttribute('width'), svg!.getAttribute('height')]).toEqual([`${width}`, '32'])
  })

  it('draws straight lines and vertical-ended curves in their colours', () => {
    const { svg } = draw(mergeRows.get('A'))
    const lines = [...svg!.querySelectorAll('line')].map((l) =>
      ['x1', 'y1', 'x2', 'y2', 'stroke'].map((name) => l.getAttribute(name)),
    )
    expect(lines).toEqual([
      ['7', '0', '7', '16', blue],
      ['21', '0', '21', '32', orange],
    ])
    const curve = svg!.querySelector('path')!
    expect(curve.getAttribute('d')).toBe('M 7 16 C 7 24, 21 24, 21 32')
    expect([curve.getAttribute('stroke'), curve.getAttribute('fill')]).toEqual([blue, 'none'])
  })

  it.each([
    { hash: 'M', circles: [['5', blue]], dot: true },
    { hash: 'F', circles: [['3.5', orange]], dot: false },
  ])(
    'draws the node of $hash last, outlined in the background colour',
    ({ hash, circles, dot }) => {
      const { svg } = draw(mergeRows.get(hash))
      const nodes = [...svg!.querySelectorAll('circle')]
      expect(svg!.lastElementChild).toBe(nodes[nodes.length - 1])
      expect(nodes[0]).toHaveClass('stroke-background')
      expect([[nodes[0].getAttribute('r'), nodes[0].getAttribute('fill')]]).toEqual(circles)
      expect(nodes.length).toBe(dot ? 2 : 1)
      if (dot) expect(nodes[1]).toHaveClass('fill-background')
    },
  )

  it('rings the selected node with a pulsing dashed circle', () => {
    const { svg } = draw(mergeRows.get('F'), true)
    const ring = svg!.querySelector('circle[r="6.5"]')!
    expect(ring).toHaveClass('animate-pulse')
    expect(['stroke', 'stroke-dasharray', 'fill'].map((name) => ring.getAttribute(name))).toEqual([
      orange,
      '2 1',
      'none',
    ])
  })

  it('carries the lines crossing the top and the bottom on to the edges of its cell', () => {
    // F: lane 1 comes in from the top, lane 0 passes through, lane 1 leaves at the bottom.
    const { container } = draw(mergeRows.get('F'))
    expect(bridgeLines(container, 0)).toEqual([
      ['20px', 'rgb(249, 115, 22)'],
      ['6px', 'rgb(59, 130, 246)'],
    ])
    expect(bridgeLines(container, 1)).toEqual([
      ['6px', 'rgb(59, 130, 246)'],
      ['20px', 'rgb(249, 115, 22)'],
    ])
    // C, a root: nothing leaves at its bottom.
    expect(bridgeLines(draw(mergeRows.get('C')).container, 1)).toEqual([])
  })

  it('is drawn again only when one of its props changes', () => {
    let reads = 0
    const base = mergeRows.get('F')!
    const counted = Object.defineProperty({ ...base }, 'paths', {
      get: () => (reads++, base.paths),
    }) as GraphRow
    const { rerender } = draw(counted)
    const afterFirst = reads
    rerender(<CommitGraphRow graphRow={counted} isSelected={false} />)
    expect(reads).toBe(afterFirst)
    rerender(<CommitGraphRow graphRow={counted} isSelected />)
    expect(reads).toBeGreaterThan(afterFirst)
  })
})
