import type { GraphRow, GraphSegment } from './graph-row'

/** Lanes are narrowed down to this before any is folded: a merge's node (5 px and its outline) still fits. */
export const MIN_DRAWN_LANE_WIDTH = 12

/** The line that stands for the folded lanes: neutral, so it is not read as one lane's colour. */
export const FOLD_MARKER_COLOR = '#94a3b8'

/** How the lanes of a layout are drawn in a column of a given width. */
export interface LaneFit {
  /** The width of one drawn lane, in px. */
  laneWidth: number
  /** The first lane drawn folded: it and every lane beyond share its slot at the column's edge. */
  foldAt: number
}

/**
 * The lanes at their own width while they fit in the column; else narrowed to fit; else, at the
 * narrowest, the lanes beyond the column folded into its last slot, so every node stays in it.
 */
export function fitLanes(maxLanes: number, laneWidth: number, columnWidth = Infinity): LaneFit {
  const fitting = columnWidth / (maxLanes + 0.5)
  if (fitting >= laneWidth) return { laneWidth, foldAt: Infinity }
  if (fitting >= MIN_DRAWN_LANE_WIDTH) return { laneWidth: fitting, foldAt: Infinity }
  const slots = Math.max(2, Math.floor(columnWidth / MIN_DRAWN_LANE_WIDTH - 0.5))
  return { laneWidth: MIN_DRAWN_LANE_WIDTH, foldAt: slots - 1 }
}

/** One row as drawn with a `LaneFit`. */
export interface FittedRow {
  /** The node's x. */
  x: number
  /** The row's lines at their drawn x, the folded lanes' pass-through lines left out. */
  paths: GraphSegment[]
  /** The x of the edge marker, drawn when folded lanes pass through the row; else null. */
  markerX: number | null
  /** The lanes of the row (the node's and its lines') that are drawn folded. */
  foldedLanes: number
  /** The drawing's width, in px, before any minimum. */
  width: number
}

/**
 * `row` (laid out with `layoutLaneWidth`) redrawn with `fit`. A folded lane's own node and its
 * lines stay drawn, at the edge slot; the lines that merely pass through folded lanes become the
 * one edge marker.
 */
export function fitRow(
  row: GraphRow,
  layoutLaneWidth: number,
  rowHeight: number,
  fit: LaneFit,
): FittedRow {
  const laneAt = (x: number) => Math.round(x / layoutLaneWidth - 0.5)
  const drawnX = (lane: number) => (Math.min(lane, fit.foldAt) + 0.5) * fit.laneWidth
  const folded = new Set<number>()
  const noteFolded = (lane: number) => lane >= fit.foldAt && folded.add(lane)
  let passesFolded = false
  const paths: GraphSegment[] = []
  noteFolded(row.lane)
  for (const segment of row.paths) {
    const [from, to] = [laneAt(segment.x1), laneAt(segment.x2)]
    noteFolded(from)
    noteFolded(to)
    const passThrough = segment.y1 === 0 && segment.y2 === rowHeight
    if (passThrough && from >= fit.foldAt) passesFolded = true
    else paths.push({ ...segment, x1: drawnX(from), x2: drawnX(to) })
  }
  return {
    x: drawnX(row.lane),
    paths,
    markerX: passesFolded ? drawnX(fit.foldAt) : null,
    foldedLanes: folded.size,
    width: (Math.min(row.maxLanes, fit.foldAt + 1) + 0.5) * fit.laneWidth,
  }
}
