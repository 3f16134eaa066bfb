import { describe, expect, it } from 'vitest'
import type { CommitInfo } from '@/lib/commit-info'
import { isNearListEnd, LoadedCommits, mayHaveMorePages } from './commit-paging'

const commit = (hash: string): CommitInfo => ({
  hash,
  parent_hashes: [],
  message: hash,
  author: 'a',
  date: '2024-05-01 13:45:10',
  refs: [],
})
const commits = (...hashes: string[]) => hashes.map(commit)
const hashesOf = (loaded: LoadedCommits) => loaded.list.map((c) => c.hash)

describe('the paging rules', () => {
  it.each([
    [1000, 0, 500, false],
    [1000, 250, 500, false],
    [1000, 251, 500, true],
    [1000, 500, 500, true],
    [400, 0, 500, true],
  ])(
    'scrollHeight %i, scrollTop %i, clientHeight %i: near the end %s',
    (scrollHeight, scrollTop, clientHeight, near) => {
      expect(isNearListEnd({ scrollHeight, scrollTop, clientHeight })).toBe(near)
    },
  )

  it.each([
    [100, true],
    [99, false],
    [0, false],
  ])('a page of %i commits may be followed by another: %s', (length, more) => {
    const page = Array.from({ length }, (_, i) => commit(`c${i}`))
    expect(mayHaveMorePages(page)).toBe(more)
  })

  it('adds only the commits of a page that the list does not hold yet', () => {
    const first = LoadedCommits.fromFirstPage(commits('a', 'b', 'c'))
    const grown = first.append(commits('b', 'c', 'd', 'e'))
    expect(hashesOf(grown)).toEqual(['a', 'b', 'c', 'd', 'e'])
    expect(grown.list.slice(0, 3)).toEqual(first.list)
    const same = grown.append(commits('d', 'e'))
    expect(same.list).toBe(grown.list)
  })
})
