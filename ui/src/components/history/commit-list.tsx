import { type CSSProperties, type ReactNode, useLayoutEffect, useState } from 'react'
import type { CommitGraphLayout } from '@/components/history/graph/commit-graph-layout'
import { ScrollArea } from '@/components/ui/scroll-area'
import type { CommitInfo } from '@/lib/commit-info'
import { useElementWidth } from '@/lib/use-element-width'
import { useCommitHashTexts } from './commit-hash-button'
import { CommitListHeader } from './commit-list-header'
import { LABEL_SHARE } from './commit-ref-labels'
import { VirtualCommitRows } from './virtual-commit-rows'

const LANE_WIDTH = 14
const MIN_GRAPH_COLUMN_PX = 48
/** Share of the list's width the graph may take, so the other columns stay readable. */
const MAX_GRAPH_COLUMN_SHARE = '25%'

/** The graph column: half a lane to spare, and never narrower than its header. */
export function graphColumnWidth(laneCount: number): number {
  return Math.max((laneCount + 0.5) * LANE_WIDTH, MIN_GRAPH_COLUMN_PX)
}

/**
 * The graph column's track: its width, but never more than a quarter of the list (the rows then
 * narrow or fold their lanes into it), so many lanes cannot squeeze out the message or push the
 * other columns past the list's edge.
 */
export function graphColumnTrack(laneCount: number): string {
  const width = graphColumnWidth(laneCount)
  return `max(${MIN_GRAPH_COLUMN_PX}px, min(${width}px, ${MAX_GRAPH_COLUMN_SHARE}))`
}

interface CommitListProps {
  commits: readonly CommitInfo[]
  /** Changes when the list begins again at its first page (another repository, a reload). */
  listId: number
  /** The graph while it is shown, else null. */
  graph: CommitGraphLayout | null
  graphShown: boolean
  selectedHash: string | null
  onSelect: (hash: string) => void
  onViewportScroll: (viewport: HTMLDivElement) => void
  footer: ReactNode
}

/**
 * The column header and the commit rows above the footer, in one scroll area. Scrolling draws
 * again only the rows (`VirtualCommitRows`), not the scroll area, header or footer.
 */
export function CommitList({
  commits,
  listId,
  graph,
  graphShown,
  selectedHash,
  onSelect,
  onViewportScroll,
  footer,
}: CommitListProps) {
  const [viewport, setViewport] = useState<HTMLDivElement | null>(null)
  // The graph column as drawn (its header cell spans it), which the rows fit their lanes into.
  const [graphCell, setGraphCell] = useState<HTMLSpanElement | null>(null)
  const graphColumnWidth = useElementWidth(graphCell) ?? undefined
  const [messageCell, setMessageCell] = useState<HTMLSpanElement | null>(null)
  const messageWidth = useElementWidth(messageCell)
  const labelRoom = messageWidth === null ? undefined : messageWidth * LABEL_SHARE
  const hashTexts = useCommitHashTexts()

  // A list begun again opens at its newest commit, before it is drawn: left where the last one
  // was, it would open mid-history, and near its end would ask for the next page at once.
  useLayoutEffect(() => {
    if (viewport) viewport.scrollTop = 0
  }, [viewport, listId])

  const laneCount = graph?.maxLanes ?? 1
  const columns = [
    graphShown && graphColumnTrack(laneCount),
    '5rem',
    'minmax(0, 1fr)',
    '8rem',
    '6rem',
  ]
  const style = { '--commit-columns': columns.filter(Boolean).join(' ') } as CSSProperties

  return (
    <div className="flex min-h-0 flex-1 flex-col" style={style}>
      <CommitListHeader
        graphShown={graphShown}
        graphCellRef={setGraphCell}
        messageCellRef={setMessageCell}
      />
      <ScrollArea
        className="min-h-0 flex-1"
        viewportRef={setViewport}
        onViewportScroll={(event) => onViewportScroll(event.currentTarget)}
      >
        <VirtualCommitRows
          viewport={viewport}
          commits={commits}
          graph={graph}
          graphShown={graphShown}
          graphColumnWidth={graphColumnWidth}
          labelRoom={labelRoom}
          selectedHash={selectedHash}
          onSelect={onSelect}
          hashTexts={hashTexts}
        />
        {footer}
      </ScrollArea>
    </div>
  )
}
