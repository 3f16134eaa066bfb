import type { CommitInfo } from '@/lib/commit-info'
import { GRAPH_LANE_WIDTH, GRAPH_ROW_HEIGHT, type GraphRow } from './graph-row'
import { LaneWalk } from './lane-walk'

/**
 * Lays out the whole list in log order. A hash that occurs more than once keeps the row of its
 * last occurrence.
 */
export function layoutCommitGraph(
  commits: readonly CommitInfo[],
  rowHeight = GRAPH_ROW_HEIGHT,
  laneWidth = GRAPH_LANE_WIDTH,
): Map<string, GraphRow> {
  const walk = new LaneWalk(rowHeight, laneWidth)
  const placed = commits.map((commit) => walk.place(commit))
  const rows = new Map<string, GraphRow>()
  for (const row of placed) rows.set(row.hash, { ...row, maxLanes: walk.maxLanes })
  return rows
}
