import { memo } from 'react'
import { CommitHashButtonWithTexts, type CommitHashTexts } from '@/components/history/commit-hash-button'
import { CommitGraphRow } from '@/components/history/graph/commit-graph-row'
import type { GraphRow } from '@/components/history/graph/graph-row'
import { useOnDemandTooltip } from '@/components/ui/on-demand-tooltip'
import type { CommitInfo } from '@/lib/commit-info'
import { mergeClasses } from '@/lib/merge-classes'
import { visibleName } from '@/lib/visible-name'
import { CommitRefLabels } from './commit-ref-labels'

/** Every commit row is this tall, with or without the graph, so rows can be placed by index. */
export const COMMIT_ROW_HEIGHT = 32

/** The day part of "2024-05-01 13:45:10"; the whole text when that part is empty. */
export function shortDate(date: string): string {
  const day = date.split(' ', 1)[0]
  return day === '' ? date : day
}

interface CommitRowProps {
  commit: CommitInfo
  index: number
  top: number
  graphShown: boolean
  graphColumnWidth: number | undefined
  labelRoom: number | undefined
  graphRow: GraphRow | undefined
  isSelected: boolean
  onSelect: (hash: string) => void
  /** Looked up once by the list, not by each row. */
  hashTexts: CommitHashTexts
}

/**
 * One commit of the list. Drawn again only when its own props change. While the graph is shown
 * the row has no padding and no bottom line, so its graph cell fills the row's full height and
 * each line meets the same line in the next row. Its tooltips exist only once hovered or focused,
 * as rows are made anew while the list scrolls.
 */
export const CommitRow = memo(function CommitRow({
  commit,
  index,
  top,
  graphShown,
  graphColumnWidth,
  labelRoom,
  graphRow,
  isSelected,
  onSelect,
  hashTexts,
}: CommitRowProps) {
  return (
    <div
      data-index={index}
      data-hash={commit.hash}
      aria-selected={isSelected}
      onClick={() => onSelect(commit.hash)}
      style={{ height: COMMIT_ROW_HEIGHT, transform: `translateY(${top}px)` }}
      className={mergeClasses(
        'absolute inset-x-0 top-0 grid cursor-pointer items-center gap-4 px-4 text-sm [grid-template-columns:var(--commit-columns)]',
        !graphShown && 'border-b border-transparent py-1',
        isSelected ? 'bg-primary/10 ring-primary/30 ring-1 ring-inset' : 'hover:bg-muted/50',
      )}
    >
      {graphShown && (
        // Clipped, not scrollable: until the column's width is known the lanes may run past it.
        <div className="flex h-full min-w-0 items-center overflow-clip">
          <CommitGraphRow
            graphRow={graphRow}
            isSelected={isSelected}
            columnWidth={graphColumnWidth}
          />
        </div>
      )}
      <div className="min-w-0">
        <CommitHashButtonWithTexts hash={commit.hash} texts={hashTexts} />
      </div>
      <div
        className="flex min-w-0 items-center gap-1.5 overflow-hidden"
        title={commit.refs.length > 0 ? refsTitle(commit) : undefined}
      >
        <CommitRefLabels refs={commit.refs} room={labelRoom} />
        <span className="truncate">{commit.message}</span>
      </div>
      <span className="text-muted-foreground truncate text-xs">{commit.author}</span>
      <CommitDateCell date={commit.date} />
    </div>
  )
})

/** The subject, then every ref: labels that give way leave the subject readable here. */
function refsTitle({ message, refs }: CommitInfo): string {
  return `${message}\n${refs.map(visibleName).join(', ')}`
}

/** The day of the commit; the whole date in a tooltip above it. */
function CommitDateCell({ date }: { date: string }) {
  const { triggerProps, anchor } = useOnDemandTooltip()
  return (
    <span {...triggerProps} className="text-muted-foreground relative truncate text-xs">
      {shortDate(date)}
      {anchor(date, 'top')}
    </span>
  )
}
