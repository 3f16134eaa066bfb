import type { CommitInfo } from '@/lib/commit-info'
import { type GraphRow, type GraphSegment, laneColor } from './graph-row'

/** A row as the walk places it; `maxLanes` is filled in by whoever owns the whole layout. */
export type PlacedRow = Omit<GraphRow, 'maxLanes'>

/**
 * The lane state carried from one commit to the next, in log order (children before parents).
 * Entry k of `lanes` is the hash that lane k waits for, or null while the lane is free; a hash is
 * held by at most one lane. A row depends only on the commits before it, so the walk can stop
 * after any page and go on with the next.
 */
export class LaneWalk {
  readonly lanes: (string | null)[] = []
  maxLanes = 1

  constructor(
    readonly rowHeight: number,
    readonly laneWidth: number,
  ) {}

  place(commit: CommitInfo): PlacedRow {
    const { lanes, rowHeight } = this
    const earlier = lanes.slice()
    const middle = rowHeight / 2
    let lane = lanes.indexOf(commit.hash)
    const expected = lane !== -1
    if (!expected) lane = this.reserve(commit.hash)
    const x = this.xOf(lane)
    const color = laneColor(lane)
    const paths: GraphSegment[] = []

    if (expected) paths.push({ x1: x, y1: 0, x2: x, y2: middle, color })
    earlier.forEach((held, k) => {
      if (held === null || held === commit.hash) return
      const xk = this.xOf(k)
      paths.push({ x1: xk, y1: 0, x2: xk, y2: rowHeight, color: laneColor(k) })
    })

    const [first, ...others] = commit.parent_hashes
    if (first === undefined) {
      lanes[lane] = null
    } else {
      const holder = lanes.indexOf(first)
      if (holder === -1) {
        lanes[lane] = first
        paths.push({ x1: x, y1: middle, x2: x, y2: rowHeight, color })
      } else {
        lanes[lane] = null
        paths.push({ x1: x, y1: middle, x2: this.xOf(holder), y2: rowHeight, color })
      }
    }
    for (const parent of others) {
      let holder = lanes.indexOf(parent)
      if (holder === -1) holder = this.reserve(parent)
      paths.push({
        x1: x,
        y1: middle,
        x2: this.xOf(holder),
        y2: rowHeight,
        color: laneColor(holder),
      })
    }

    while (lanes.length > 0 && lanes[lanes.length - 1] === null) lanes.pop()
    this.maxLanes = Math.max(this.maxLanes, lanes.length, earlier.length, lane + 1)
    return { hash: commit.hash, lane, color, paths, isMerge: commit.parent_hashes.length > 1 }
  }

  private xOf(lane: number): number {
    return (lane + 0.5) * this.laneWidth
  }

  /** Puts `hash` into the lowest free lane, or a new lane at the end; no lane ever moves sideways. */
  private reserve(hash: string): number {
    let lane = this.lanes.indexOf(null)
    if (lane === -1) lane = this.lanes.length
    this.lanes[lane] = hash
    return lane
  }
}
