import { render } from '@testing-library/react'
import { describe, expect, it } from 'vitest'
import { CommitGraphRow } from './commit-graph-row'
import { commit } from './graph-fixtures'
import { GRAPH_LANE_WIDTH, GRAPH_ROW_HEIGHT, type GraphRow } from './graph-row'
import { fitLanes, fitRow } from './lane-fit'
import { layoutCommitGraph } from './layout-commit-graph'

const LANES = 150

// A merge of 150 branches, then each branch's one commit on a shared root: 150 lanes open below
// the merge, and the commit on lane k drawn in the row after it.
const wideRows: GraphRow[] = (() => {
  const branches = Array.from({ length: LANES }, (_, i) => `L${i}`)
  const commits = [
    commit('M', ...branches),
    ...branches.map((hash) => commit(hash, 'R')),
    commit('R'),
  ]
  const rows = layoutCommitGraph(commits)
  return commits.map(({ hash }) => rows.get(hash)!)
})()

const numberOf = (element: Element, name: string) => Number(element.getAttribute(name))

// Every x a drawn row puts ink at: lines' ends (half their stroke either side) and its circles.
function drawnExtent(svg: SVGSVGElement) {
  const xs: number[] = []
  for (const line of svg.querySelectorAll('line'))
    xs.push(numberOf(line, 'x1') - 1, numberOf(line, 'x2') + 1)
  for (const path of svg.querySelectorAll('path')) {
    const [x1, , , , , , x2] = path.getAttribute('d')!.match(/-?[\d.]+/g)!.map(Number)
    xs.push(Math.min(x1, x2) - 1, Math.max(x1, x2) + 1)
  }
  for (const circle of svg.querySelectorAll('circle')) {
    const reach = numberOf(circle, 'r') + 0.75
    xs.push(numberOf(circle, 'cx') - reach, numberOf(circle, 'cx') + reach)
  }
  return { left: Math.min(...xs), right: Math.max(...xs) }
}

describe(`a graph of ${LANES} open lanes in a capped column`, () => {
  it('lays out the lanes it is meant to', () => {
    expect(wideRows[0].maxLanes).toBe(LANES)
    expect(wideRows[LANES].lane).toBe(LANES - 1)
  })

  it.each([48, 344, 1900, 2200])(
    'draws every row, its own node and its lines inside a %i px column',
    (columnWidth) => {
      for (const row of wideRows) {
        const { container, unmount } = render(
          <CommitGraphRow graphRow={row} columnWidth={columnWidth} />,
        )
        const svg = container.querySelector('svg')!
        const node = container.querySelector('[data-slot=commit-node]')!
        const { left, right } = drawnExtent(svg)
        const where = `${row.hash} (lane ${row.lane}) in ${columnWidth} px`
        expect(numberOf(node, 'cx') - 5.75, where).toBeGreaterThanOrEqual(0)
        expect(numberOf(node, 'cx') + 5.75, where).toBeLessThanOrEqual(columnWidth)
        expect(left, where).toBeGreaterThanOrEqual(0)
        expect(right, where).toBeLessThanOrEqual(columnWidth)
        expect(numberOf(svg, 'width'), where).toBeLessThanOrEqual(columnWidth)
        unmount()
      }
    },
  )

  it.each([
    { columnWidth: 2200, laneWidth: GRAPH_LANE_WIDTH, folded: false },
    { columnWidth: 1900, laneWidth: 1900 / (LANES + 0.5), folded: false },
    { columnWidth: 344, laneWidth: 12, folded: true },
  ])(
    'keeps the lanes whole in $columnWidth px, narrowed to $laneWidth px, folded: $folded',
    ({ columnWidth, laneWidth, folded }) => {
      const fit = fitLanes(LANES, GRAPH_LANE_WIDTH, columnWidth)
      expect(fit.laneWidth).toBeCloseTo(laneWidth)
      expect(Number.isFinite(fit.foldAt)).toBe(folded)
    },
  )

  it.each([48, 344])(
    'joins each row’s lines to the next row’s in a %i px column, the folded ones in the edge marker',
    (columnWidth) => {
      const fit = fitLanes(LANES, GRAPH_LANE_WIDTH, columnWidth)
      const fitted = wideRows.map((row) => fitRow(row, GRAPH_LANE_WIDTH, GRAPH_ROW_HEIGHT, fit))
      const crossing = (index: number, edge: 0 | typeof GRAPH_ROW_HEIGHT) => {
        const { paths, markerX } = fitted[index]
        const xs = paths
          .filter((s) => (edge === 0 ? s.y1 === 0 : s.y2 === edge))
          .map((s) => (edge === 0 ? s.x1 : s.x2))
        return [...new Set(markerX === null ? xs : [...xs, markerX])].sort((a, b) => a - b)
      }
      for (let i = 0; i + 1 < fitted.length; i++)
        expect(crossing(i + 1, 0), `below ${wideRows[i].hash}`).toEqual(
          crossing(i, GRAPH_ROW_HEIGHT),
        )
      // The rows whose own lane is beyond the column show it folded, and say how many are.
      expect(fitted[LANES].foldedLanes).toBeGreaterThan(0)
      expect(fitted[LANES].x).toBeLessThan(columnWidth)
    },
  )
})
