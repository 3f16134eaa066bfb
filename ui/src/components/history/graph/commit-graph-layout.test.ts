import { describe, expect, it } from 'vitest'
import type { CommitInfo } from '@/lib/commit-info'
import {
  appendCommitGraphPage,
  type CommitGraphLayout,
  createCommitGraphLayout,
} from './commit-graph-layout'
import { commit } from './graph-fixtures'
import { layoutCommitGraph } from './layout-commit-graph'

/** Small seeded generator, so that a failing case can be replayed from its seed. */
function randomSource(seed: number) {
  let state = seed >>> 0
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0
    let t = state
    t = Math.imul(t ^ (t >>> 15), t | 1)
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61)
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296
  }
  return { next, below: (n: number) => Math.floor(next() * n) }
}

/**
 * A log in topological order with roots, merges, octopus merges, parents outside the list, and
 * entries repeated further down (as when the log shifts between two page requests).
 */
function randomHistory(seed: number): CommitInfo[] {
  const random = randomSource(seed)
  const size = 1 + random.below(120)
  const log: CommitInfo[] = []
  for (let i = 0; i < size; i++) {
    const roll = random.next()
    const parentCount = roll < 0.08 ? 0 : roll < 0.78 ? 1 : roll < 0.93 ? 2 : 3 + random.below(3)
    const parents = Array.from({ length: parentCount }, () => {
      const ahead = i + 1 + random.below(10)
      return random.next() < 0.1 || ahead >= size ? `missing${random.below(4)}` : `c${ahead}`
    })
    log.push(commit(`c${i}`, ...parents))
    if (i > 0 && random.next() < 0.05) log.push(log[random.below(log.length)])
  }
  return log
}

function randomPages(log: CommitInfo[], seed: number): CommitInfo[][] {
  const random = randomSource(seed ^ 0x9e3779b9)
  const cuts = Array.from({ length: 1 + random.below(6) }, () => random.below(log.length + 1))
  const bounds = [0, ...cuts.sort((a, b) => a - b), log.length]
  return bounds.slice(1).map((end, k) => log.slice(bounds[k], end))
}

function expectSameRows(
  layout: CommitGraphLayout,
  whole: ReturnType<typeof layoutCommitGraph>,
  label = '',
) {
  expect(layout.size, label).toBe(whole.size)
  expect(layout.maxLanes, label).toBe(whole.values().next().value?.maxLanes ?? 1)
  // Compared as text first: a deep comparison per row would make the property test slow.
  const differing = [...whole.keys()].find(
    (hash) => JSON.stringify(layout.get(hash)) !== JSON.stringify(whole.get(hash)),
  )
  if (differing !== undefined)
    expect(layout.get(differing), `${label}: ${differing}`).toEqual(whole.get(differing))
}

describe('appendCommitGraphPage', () => {
  it('equals the whole-list layout row for row after every page of random histories', () => {
    for (let seed = 1; seed <= 250; seed++) {
      const log = randomHistory(seed)
      let layout = createCommitGraphLayout()
      let loaded = 0
      for (const page of randomPages(log, seed)) {
        layout = appendCommitGraphPage(layout, page)
        loaded += page.length
        expectSameRows(
          layout,
          layoutCommitGraph(log.slice(0, loaded)),
          `seed ${seed}, ${loaded} loaded`,
        )
      }
    }
  }, 60_000)

  it('keeps the geometry it was created with', () => {
    const log = randomHistory(7)
    const layout = appendCommitGraphPage(createCommitGraphLayout(20, 10), log)
    expectSameRows(layout, layoutCommitGraph(log, 20, 10))
  })

  it('keeps earlier rows as they were until the lane count grows', () => {
    let layout = appendCommitGraphPage(createCommitGraphLayout(), [
      commit('A', 'B'),
      commit('B', 'C'),
    ])
    const first = layout.get('A')
    layout = appendCommitGraphPage(layout, [commit('C', 'D')])
    expect(layout.get('A')).toBe(first)

    layout = appendCommitGraphPage(layout, [commit('E', 'F')])
    const widened = layout.get('A')
    expect(widened).not.toBe(first)
    expect(widened).toEqual({ ...first, maxLanes: 2 })
    expect(layout.get('A')).toBe(widened)
  })

  it('starts empty with one lane', () => {
    const layout = createCommitGraphLayout()
    expect([layout.size, layout.maxLanes, layout.get('A')]).toEqual([0, 1, undefined])
  })
})
