import { memo } from 'react'
import type { CommitGraphLayout } from '@/components/history/graph/commit-graph-layout'
import type { CommitInfo } from '@/lib/commit-info'
import type { CommitHashTexts } from './commit-hash-button'
import { COMMIT_ROW_HEIGHT, CommitRow } from './commit-row'
import { useFixedHeightRows } from './use-fixed-height-rows'
import { useKeptFocusRow } from './use-kept-focus-row'

interface VirtualCommitRowsProps {
  /** The scroll area's viewport; no rows until it exists. */
  viewport: HTMLDivElement | null
  commits: readonly CommitInfo[]
  graph: CommitGraphLayout | null
  graphShown: boolean
  /** The graph column's drawn width, once known. */
  graphColumnWidth: number | undefined
  /** The px a row's ref labels may take, once known. */
  labelRoom: number | undefined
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
  graphColumnWidth,
  labelRoom,
  selectedHash,
  onSelect,
  hashTexts,
}: VirtualCommitRowsProps) {
  const { rangeExtractor, focusHandlers } = useKeptFocusRow()
  const virtualizer = useFixedHeightRows({
    count: commits.length,
    scrollElement: viewport,
    rowHeight: COMMIT_ROW_HEIGHT,
    rangeExtractor,
  })

  return (
    <div
      role="list"
      className="relative"
      style={{ height: virtualizer.getTotalSize() }}
      {...focusHandlers}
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
            graphColumnWidth={graphColumnWidth}
            labelRoom={labelRoom}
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
