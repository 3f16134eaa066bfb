import { defaultRangeExtractor, type Range, useVirtualizer } from '@tanstack/react-virtual'
import { type CSSProperties, type FocusEvent, type ReactNode, useCallback, useRef } from 'react'
import type { CommitGraphLayout } from '@/components/history/graph/commit-graph-layout'
import { ScrollArea } from '@/components/ui/scroll-area'
import type { CommitInfo } from '@/lib/commit-info'
import { CommitListHeader } from './commit-list-header'
import { COMMIT_ROW_HEIGHT, CommitRow } from './commit-row'

const LANE_WIDTH = 14
const MIN_GRAPH_COLUMN_PX = 48
const OVERSCAN_ROWS = 10

/** The graph column: half a lane to spare, and never narrower than its header. */
export function graphColumnWidth(laneCount: number): number {
  return Math.max((laneCount + 0.5) * LANE_WIDTH, MIN_GRAPH_COLUMN_PX)
}

interface CommitListProps {
  commits: readonly CommitInfo[]
  /** The graph while it is shown, else null. */
  graph: CommitGraphLayout | null
  graphShown: boolean
  selectedHash: string | null
  onSelect: (hash: string) => void
  onViewportScroll: (viewport: HTMLDivElement) => void
  footer: ReactNode
}

/**
 * The column header and the commit rows above the footer. Only the rows near the viewport
 * exist in the document; the scroll height is that of every row, so scrolling and the paging
 * threshold behave as with all rows present. The row holding the keyboard focus stays in the
 * document while it is scrolled out of view.
 */
export function CommitList({
  commits,
  graph,
  graphShown,
  selectedHash,
  onSelect,
  onViewportScroll,
  footer,
}: CommitListProps) {
  const viewportRef = useRef<HTMLDivElement>(null)
  const focusedIndex = useRef<number | null>(null)
  const count = commits.length
  const rangeExtractor = useCallback((range: Range) => {
    const indexes = defaultRangeExtractor(range)
    const focused = focusedIndex.current
    if (focused === null || focused >= range.count || indexes.includes(focused)) return indexes
    return [...indexes, focused].sort((a, b) => a - b)
  }, [])
  const virtualizer = useVirtualizer({
    count,
    getScrollElement: () => viewportRef.current,
    estimateSize: () => COMMIT_ROW_HEIGHT,
    overscan: OVERSCAN_ROWS,
    rangeExtractor,
  })

  const onFocus = (event: FocusEvent<HTMLDivElement>) => {
    const row = (event.target as HTMLElement).closest<HTMLElement>('[data-index]')
    focusedIndex.current = row ? Number(row.dataset.index) : null
  }
  const onBlur = (event: FocusEvent<HTMLDivElement>) => {
    if (!event.currentTarget.contains(event.relatedTarget as Node | null)) focusedIndex.current = null
  }

  const laneCount = graph?.maxLanes ?? 1
  const columns = [
    graphShown && `${graphColumnWidth(laneCount)}px`,
    '5rem',
    'minmax(0, 1fr)',
    '8rem',
    '6rem',
  ]
  const style = { '--commit-columns': columns.filter(Boolean).join(' ') } as CSSProperties

  return (
    <div className="flex min-h-0 flex-1 flex-col" style={style}>
      <CommitListHeader graphShown={graphShown} />
      <ScrollArea
        className="min-h-0 flex-1"
        viewportRef={viewportRef}
        onViewportScroll={(event) => onViewportScroll(event.currentTarget)}
      >
        <div
          role="list"
          className="relative"
          style={{ height: virtualizer.getTotalSize() }}
          onFocus={onFocus}
          onBlur={onBlur}
        >
          {virtualizer.getVirtualItems().map(({ index, start }) => {
            const commit = commits[index]
            return (
              <CommitRow
                key={commit.hash}
                commit={commit}
                index={index}
                top={start}
                graphShown={graphShown}
                graphRow={graph?.get(commit.hash)}
                isSelected={commit.hash === selectedHash}
                onSelect={onSelect}
              />
            )
          })}
        </div>
        {footer}
      </ScrollArea>
    </div>
  )
}
