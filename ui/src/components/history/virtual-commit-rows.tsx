import { defaultRangeExtractor, type Range, useVirtualizer } from '@tanstack/react-virtual'
import { type FocusEvent, memo, useCallback, useRef } from 'react'
import type { CommitGraphLayout } from '@/components/history/graph/commit-graph-layout'
import type { CommitInfo } from '@/lib/commit-info'
import type { CommitHashTexts } from './commit-hash-button'
import { COMMIT_ROW_HEIGHT, CommitRow } from './commit-row'

// Rows kept beyond each end of the viewport. Scrolling draws the new rows before the frame shows, so
// more would only add rows to make at each jump and at each appended page.
const OVERSCAN_ROWS = 5

interface VirtualCommitRowsProps {
  /** The scroll area's viewport; no rows until it exists. */
  viewport: HTMLDivElement | null
  commits: readonly CommitInfo[]
  graph: CommitGraphLayout | null
  graphShown: boolean
  selectedHash: string | null
  onSelect: (hash: string) => void
  hashTexts: CommitHashTexts
}

/**
 * The commit rows. Only the rows near the viewport exist in the document; the height is that of
 * every row, so scrolling and the paging threshold behave as with all rows present. Rows have one
 * fixed height and are placed by index, never measured. The row holding the keyboard focus stays
 * in the document while it is scrolled out of view.
 */
export const VirtualCommitRows = memo(function VirtualCommitRows({
  viewport,
  commits,
  graph,
  graphShown,
  selectedHash,
  onSelect,
  hashTexts,
}: VirtualCommitRowsProps) {
  const focusedIndex = useRef<number | null>(null)
  const rangeExtractor = useCallback((range: Range) => {
    const indexes = defaultRangeExtractor(range)
    const focused = focusedIndex.current
    if (focused === null || focused >= range.count || indexes.includes(focused)) return indexes
    return [...indexes, focused].sort((a, b) => a - b)
  }, [])
  const virtualizer = useVirtualizer({
    count: commits.length,
    getScrollElement: () => viewport,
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

  return (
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
            hashTexts={hashTexts}
          />
        )
      })}
    </div>
  )
})
