import type { CommitInfo } from '@/lib/commit-info'

/** A log entry with only what the graph reads. */
export function commit(hash: string, ...parents: string[]): CommitInfo {
  return {
    hash,
    parent_hashes: parents,
    message: hash,
    author: 'a',
    date: '2024-05-01 13:45:10',
    refs: [],
  }
}
