import type { CommitInfo } from '@/lib/commit-info'
import { GRAPH_LANE_WIDTH, GRAPH_ROW_HEIGHT, type GraphRow } from './graph-row'
import { LaneWalk } from './lane-walk'

/**
 * The graph of a paged list, grown one page at a time.
 *
 *   let layout = appendCommitGraphPage(createCommitGraphLayout(), firstPage)   // a fresh load
 *   layout = appendCommitGraphPage(layout, nextPage)                           // each further page
 *   layout.get(hash)                                                           // a row's GraphRow
 *
 * Appending lays out only the new page, from the lanes kept after the previous one, so its cost
 * does not grow with the commits already loaded; every row equals what `layoutCommitGraph` gives
 * for the whole list (a repeated hash keeps the row of its last occurrence). Earlier rows keep
 * their object identity, so memoised cells are not drawn again, until the lane count grows: then
 * each earlier row is copied with the new `maxLanes` the first time it is asked for.
 *
 * Appending hands the state on to the layout it returns: use only that one afterwards.
 */
export interface CommitGraphLayout {
  /** The widest lane count so far (at least 1); every row `get` returns carries it. */
  readonly maxLanes: number
  /** The number of distinct hashes laid out. */
  readonly size: number
  get(hash: string): GraphRow | undefined
}

interface LayoutState {
  walk: LaneWalk
  rows: Map<string, GraphRow>
}

class PagedLayout implements CommitGraphLayout {
  constructor(private readonly state: LayoutState) {}

  get maxLanes(): number {
    return this.state.walk.maxLanes
  }

  get size(): number {
    return this.state.rows.size
  }

  get(hash: string): GraphRow | undefined {
    const row = this.state.rows.get(hash)
    if (row === undefined || row.maxLanes === this.maxLanes) return row
    const widened = { ...row, maxLanes: this.maxLanes }
    this.state.rows.set(hash, widened)
    return widened
  }

  append(page: readonly CommitInfo[]): PagedLayout {
    const { walk, rows } = this.state
    const placed = page.map((commit) => walk.place(commit))
    for (const row of placed) rows.set(row.hash, { ...row, maxLanes: walk.maxLanes })
    return new PagedLayout(this.state)
  }
}

export function createCommitGraphLayout(
  rowHeight = GRAPH_ROW_HEIGHT,
  laneWidth = GRAPH_LANE_WIDTH,
): CommitGraphLayout {
  return new PagedLayout({ walk: new LaneWalk(rowHeight, laneWidth), rows: new Map() })
}

export function appendCommitGraphPage(
  layout: CommitGraphLayout,
  page: readonly CommitInfo[],
): CommitGraphLayout {
  if (!(layout instanceof PagedLayout))
    throw new TypeError('not a layout of createCommitGraphLayout')
  return layout.append(page)
}
