import { useMemo, useRef } from 'react'
import {
  appendCommitGraphPage,
  type CommitGraphLayout,
  createCommitGraphLayout,
} from '@/components/history/graph/commit-graph-layout'
import type { CommitInfo } from '@/lib/commit-info'

interface LaidOut {
  commits: readonly CommitInfo[]
  layout: CommitGraphLayout
}

/** The loaded list grew at its end: the earlier entries are the very same records. */
function growsFrom(longer: readonly CommitInfo[], shorter: readonly CommitInfo[]): boolean {
  const n = shorter.length
  return n > 0 && longer.length >= n && longer[0] === shorter[0] && longer[n - 1] === shorter[n - 1]
}

/**
 * The graph of the loaded commits while it is shown, else null. An appended page is laid out
 * from the lanes kept after the previous one; a new first page or showing the graph again lays
 * out the whole list. Asking twice for the same list gives the same layout.
 */
export function useCommitGraph(
  commits: readonly CommitInfo[],
  graphShown: boolean,
): CommitGraphLayout | null {
  const laidOut = useRef<LaidOut | null>(null)
  return useMemo(() => {
    if (!graphShown || commits.length === 0) {
      laidOut.current = null
      return null
    }
    const previous = laidOut.current
    if (previous?.commits === commits) return previous.layout
    const layout = previous && growsFrom(commits, previous.commits)
      ? appendCommitGraphPage(previous.layout, commits.slice(previous.commits.length))
      : appendCommitGraphPage(createCommitGraphLayout(), commits)
    laidOut.current = { commits, layout }
    return layout
  }, [commits, graphShown])
}
