import { memo } from 'react'
import { GRAPH_LANE_WIDTH, GRAPH_ROW_HEIGHT, type GraphRow, type GraphSegment } from './graph-row'
import { FOLD_MARKER_COLOR, fitLanes, fitRow } from './lane-fit'

interface CommitGraphRowProps {
  graphRow?: GraphRow
  isSelected?: boolean
  rowHeight?: number
  laneWidth?: number
  /** The width of the column the drawing must stay in, in px; unbounded when absent. */
  columnWidth?: number
}

/** The narrowest drawing, and the placeholder drawn without a row. */
const MIN_WIDTH = 24

/**
 * One commit's graph cell. Memoised: drawn again only when a prop changes (`graphRow` by identity),
 * so when the lane count grows only the width of the rows changes.
 *
 * The drawing is `rowHeight` tall. The cell it sits in must reach the commit row's top and bottom
 * edges (no vertical padding or border between one row's cell and the next): the cell then spans
 * the whole row, and when it is taller than `rowHeight` the lines crossing the row's top and
 * bottom are carried on to the cell's edges above and below the centred drawing, so a line of one
 * row meets the same line in the next.
 *
 * In a column too narrow for every lane, the lanes are narrowed and then folded at its edge
 * (`fitLanes`), the same way in every row, so the node and its lines are always in the column.
 */
export const CommitGraphRow = memo(function CommitGraphRow({
  graphRow,
  isSelected = false,
  rowHeight = GRAPH_ROW_HEIGHT,
  laneWidth = GRAPH_LANE_WIDTH,
  columnWidth,
}: CommitGraphRowProps) {
  if (graphRow === undefined) return <div className="shrink-0" style={{ width: MIN_WIDTH }} />

  const fit = fitLanes(graphRow.maxLanes, laneWidth, columnWidth)
  const fitted = fitRow(graphRow, laneWidth, rowHeight, fit)
  const width = Math.max(fitted.width, MIN_WIDTH)
  const { x, markerX } = fitted
  const y = rowHeight / 2
  const marker: GraphSegment[] =
    markerX === null
      ? []
      : [{ x1: markerX, y1: 0, x2: markerX, y2: rowHeight, color: FOLD_MARKER_COLOR }]
  const bridged = [...marker, ...fitted.paths]
  return (
    <div
      data-slot="commit-graph-row"
      data-folded-lanes={fitted.foldedLanes || undefined}
      className="pointer-events-none flex h-full shrink-0 flex-col select-none"
      style={{ width, minHeight: rowHeight }}
    >
      <LaneBridge
        lines={crossingLines(
          bridged,
          (s) => s.y1 === 0,
          (s) => s.x1,
        )}
      />
      <svg width={width} height={rowHeight} overflow="visible" className="shrink-0">
        {markerX !== null && (
          <line
            data-slot="lane-fold"
            x1={markerX}
            y1={0}
            x2={markerX}
            y2={rowHeight}
            stroke={FOLD_MARKER_COLOR}
            strokeWidth={2}
            strokeDasharray="4 4"
          />
        )}
        {fitted.paths.map((segment, index) => (
          <SegmentLine key={index} segment={segment} />
        ))}
        {isSelected && (
          <circle
            cx={x}
            cy={y}
            r={6.5}
            fill="none"
            stroke={graphRow.color}
            strokeWidth={1.5}
            strokeDasharray="2 1"
            className="animate-pulse"
          />
        )}
        <circle
          data-slot="commit-node"
          cx={x}
          cy={y}
          r={graphRow.isMerge ? 5 : 3.5}
          fill={graphRow.color}
          strokeWidth={1.5}
          className="stroke-background"
        />
        {graphRow.isMerge && <circle cx={x} cy={y} r={2} className="fill-background" />}
      </svg>
      <LaneBridge
        lines={crossingLines(
          bridged,
          (s) => s.y2 === rowHeight,
          (s) => s.x2,
        )}
      />
    </div>
  )
})

function SegmentLine({ segment: { x1, y1, x2, y2, color } }: { segment: GraphSegment }) {
  if (x1 === x2)
    return (
      <line x1={x1} y1={y1} x2={x2} y2={y2} stroke={color} strokeWidth={2} strokeLinecap="round" />
    )
  const middle = (y1 + y2) / 2
  return (
    <path
      d={`M ${x1} ${y1} C ${x1} ${middle}, ${x2} ${middle}, ${x2} ${y2}`}
      fill="none"
      stroke={color}
      strokeWidth={2}
      strokeLinecap="round"
    />
  )
}

interface BridgeLine {
  x: number
  color: string
}

/** The lines that cross one edge of the row, one per x; a later segment is drawn over an earlier one. */
function crossingLines(
  paths: GraphSegment[],
  crosses: (segment: GraphSegment) => boolean,
  xOf: (segment: GraphSegment) => number,
): BridgeLine[] {
  const byX = new Map<number, string>()
  for (const segment of paths) if (crosses(segment)) byX.set(xOf(segment), segment.color)
  return [...byX].map(([x, color]) => ({ x, color }))
}

/** Carries lines through the part of the cell above or below the drawing; no height when there is none. */
function LaneBridge({ lines }: { lines: BridgeLine[] }) {
  return (
    <div data-slot="lane-bridge" className="relative flex-1">
      {lines.map(({ x, color }) => (
        <span
          key={x}
          className="absolute inset-y-0 w-0.5"
          style={{ left: x - 1, backgroundColor: color }}
        />
      ))}
    </div>
  )
}
