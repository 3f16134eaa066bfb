/** Height of one graph row and width of one lane, in px. */
export const GRAPH_ROW_HEIGHT = 32
export const GRAPH_LANE_WIDTH = 14

/** Lane k is drawn in entry k mod 10: colours belong to lane positions, not to branches. */
export const LANE_COLORS = [
  '#3b82f6',
  '#f97316',
  '#10b981',
  '#a855f7',
  '#ec4899',
  '#06b6d4',
  '#eab308',
  '#6366f1',
  '#14b8a6',
  '#f43f5e',
] as const

export function laneColor(lane: number): string {
  return LANE_COLORS[lane % LANE_COLORS.length]
}

/** One line of a row, in px within the row (y from 0 at its top to the row height at its bottom). */
export interface GraphSegment {
  x1: number
  y1: number
  x2: number
  y2: number
  color: string
}

/** One commit's graph cell. */
export interface GraphRow {
  hash: string
  lane: number
  /** The node's colour: the colour of `lane`. */
  color: string
  /** Every line crossing the row, in drawing order. */
  paths: GraphSegment[]
  /** The widest lane count of the whole layout, the same in every row. */
  maxLanes: number
  isMerge: boolean
}
