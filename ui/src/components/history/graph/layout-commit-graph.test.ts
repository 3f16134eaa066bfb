import { describe, expect, it } from 'vitest'
import { commit } from './graph-fixtures'
import { LANE_COLORS } from './graph-row'
import { layoutCommitGraph } from './layout-commit-graph'

const [blue, orange, emerald] = LANE_COLORS

/** A segment as [x1, y1, x2, y2, colour]. */
type Line = [number, number, number, number, string]

interface Expected {
  lane: number
  isMerge?: boolean
  paths: Line[]
}

const worked: {
  name: string
  commits: ReturnType<typeof commit>[]
  maxLanes: number
  rows: Record<string, Expected>
}[] = [
  {
    name: 'linear history',
    commits: [commit('A', 'B'), commit('B', 'C'), commit('C')],
    maxLanes: 1,
    rows: {
      A: { lane: 0, paths: [[7, 16, 7, 32, blue]] },
      B: {
        lane: 0,
        paths: [
          [7, 0, 7, 16, blue],
          [7, 16, 7, 32, blue],
        ],
      },
      C: { lane: 0, paths: [[7, 0, 7, 16, blue]] },
    },
  },
  {
    name: 'a merge whose branch rejoins below',
    commits: [
      commit('M', 'A', 'F'),
      commit('F', 'B'),
      commit('A', 'B'),
      commit('B', 'C'),
      commit('C'),
    ],
    maxLanes: 2,
    rows: {
      M: {
        lane: 0,
        isMerge: true,
        paths: [
          [7, 16, 7, 32, blue],
          [7, 16, 21, 32, orange],
        ],
      },
      F: {
        lane: 1,
        paths: [
          [21, 0, 21, 16, orange],
          [7, 0, 7, 32, blue],
          [21, 16, 21, 32, orange],
        ],
      },
      A: {
        lane: 0,
        paths: [
          [7, 0, 7, 16, blue],
          [21, 0, 21, 32, orange],
          [7, 16, 21, 32, blue],
        ],
      },
      B: {
        lane: 1,
        paths: [
          [21, 0, 21, 16, orange],
          [21, 16, 21, 32, orange],
        ],
      },
      C: { lane: 1, paths: [[21, 0, 21, 16, orange]] },
    },
  },
  {
    name: 'two children of one parent',
    commits: [commit('X', 'P'), commit('Y', 'P'), commit('P')],
    maxLanes: 2,
    rows: {
      X: { lane: 0, paths: [[7, 16, 7, 32, blue]] },
      Y: {
        lane: 1,
        paths: [
          [7, 0, 7, 32, blue],
          [21, 16, 7, 32, orange],
        ],
      },
      P: { lane: 0, paths: [[7, 0, 7, 16, blue]] },
    },
  },
  {
    name: 'a first parent that is not loaded runs to the bottom',
    commits: [commit('T', 'gone'), commit('U', 'V'), commit('V')],
    maxLanes: 2,
    rows: {
      T: { lane: 0, paths: [[7, 16, 7, 32, blue]] },
      U: {
        lane: 1,
        paths: [
          [7, 0, 7, 32, blue],
          [21, 16, 21, 32, orange],
        ],
      },
      V: {
        lane: 1,
        paths: [
          [21, 0, 21, 16, orange],
          [7, 0, 7, 32, blue],
        ],
      },
    },
  },
  {
    name: 'an octopus merge takes the lowest free lanes, then new ones',
    commits: [commit('K', 'L'), commit('O', 'P1', 'P2', 'P3')],
    maxLanes: 4,
    rows: {
      K: { lane: 0, paths: [[7, 16, 7, 32, blue]] },
      O: {
        lane: 1,
        isMerge: true,
        paths: [
          [7, 0, 7, 32, blue],
          [21, 16, 21, 32, orange],
          [21, 16, 35, 32, emerald],
          [21, 16, 49, 32, LANE_COLORS[3]],
        ],
      },
    },
  },
  {
    name: 'a free lane in the middle stays in place and is reused first',
    // r is a root: lane 1 becomes free between the held lanes 0 and 2, and N takes it.
    commits: [commit('Q', 'q'), commit('R', 'r'), commit('Z', 'z'), commit('r'), commit('N', 'n')],
    maxLanes: 3,
    rows: {
      r: {
        lane: 1,
        paths: [
          [21, 0, 21, 16, orange],
          [7, 0, 7, 32, blue],
          [35, 0, 35, 32, emerald],
        ],
      },
      N: {
        lane: 1,
        paths: [
          [7, 0, 7, 32, blue],
          [35, 0, 35, 32, emerald],
          [21, 16, 21, 32, orange],
        ],
      },
    },
  },
]

describe('layoutCommitGraph', () => {
  it.each(worked)('$name', ({ commits, maxLanes, rows }) => {
    const layout = layoutCommitGraph(commits)
    for (const [hash, expected] of Object.entries(rows)) {
      const row = layout.get(hash)!
      const lines = row.paths.map(({ x1, y1, x2, y2, color }) => [x1, y1, x2, y2, color])
      expect({ lane: row.lane, color: row.color, isMerge: row.isMerge, lines }, hash).toEqual({
        lane: expected.lane,
        color: LANE_COLORS[expected.lane],
        isMerge: expected.isMerge ?? false,
        lines: expected.paths,
      })
    }
    expect(new Set([...layout.values()].map((row) => row.maxLanes))).toEqual(new Set([maxLanes]))
  })

  it('repeats the colours every ten lanes', () => {
    const tips = Array.from({ length: 12 }, (_, k) => commit(`tip${k}`, `base${k}`))
    const layout = layoutCommitGraph(tips)
    expect(layout.get('tip10')!.color).toBe(LANE_COLORS[0])
    expect(layout.get('tip11')!.color).toBe(LANE_COLORS[1])
    expect(layout.get('tip0')!.maxLanes).toBe(12)
  })

  it('keeps the row of the last occurrence of a repeated hash', () => {
    const layout = layoutCommitGraph([commit('A', 'B'), commit('C', 'D'), commit('A', 'B')])
    expect(layout.size).toBe(2)
    expect(layout.get('A')!.lane).toBe(2)
  })

  it('scales with the geometry it is given', () => {
    const row = layoutCommitGraph([commit('X', 'P'), commit('Y', 'P')], 20, 10).get('Y')!
    expect(row.paths.map(({ x1, y1, x2, y2 }) => [x1, y1, x2, y2])).toEqual([
      [5, 0, 5, 20],
      [15, 10, 5, 20],
    ])
  })
})
