import type { BranchInfo } from '@/lib/branch-info'
import type { CommitInfo } from '@/lib/commit-info'

/** A straight line of `count` commits, newest first, with hashes `<prefix>0`, `<prefix>1`, ... */
export function linearHistory(count: number, prefix = 'c'): CommitInfo[] {
  return Array.from({ length: count }, (_, i) => ({
    hash: `${prefix}${i}`,
    parent_hashes: i + 1 < count ? [`${prefix}${i + 1}`] : [],
    message: `commit ${prefix}${i}`,
    author: 'Ada',
    date: '2024-05-01 13:45:10',
    refs: [],
  }))
}

/** `get_commit_log` over a fixed list, page by page as git cuts it. */
export function commitLog(commits: CommitInfo[]) {
  return (args: object) => {
    const { skip, maxCount } = args as { skip: number; maxCount: number }
    return commits.slice(skip, skip + maxCount)
  }
}

export function branch(name: string, fields: Partial<BranchInfo> = {}): BranchInfo {
  return { name, is_local: true, is_current: false, upstream: null, ahead: 0, behind: 0, ...fields }
}

/** A promise whose settling the test decides. */
export function deferred<T>() {
  let resolve!: (value: T) => void
  let reject!: (reason: unknown) => void
  const promise = new Promise<T>((res, rej) => {
    resolve = res
    reject = rej
  })
  return { promise, resolve, reject }
}
