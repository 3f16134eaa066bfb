import { memo } from 'react'
import { CommitHashButton } from '@/components/history/commit-hash-button'
import { CommitGraphRow } from '@/components/history/graph/commit-graph-row'
import type { GraphRow } from '@/components/history/graph/graph-row'
import { Badge } from '@/components/ui/badge'
import { Tooltip, TooltipContent, TooltipTrigger } from '@/components/ui/tooltip'
import type { CommitInfo } from '@/lib/commit-info'
import { mergeClasses } from '@/lib/merge-classes'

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
  graphRow: GraphRow | undefined
  isSelected: boolean
  onSelect: (hash: string) => void
}

/**
 * One commit of the list. Drawn again only when its own props change. While the graph is shown
 * the row has no padding and no bottom line, so its graph cell fills the row's full height and
 * each line meets the same line in the next row.
 */
export const CommitRow = memo(function CommitRow({
  commit,
  index,
  top,
  graphShown,
  graphRow,
  isSelected,
  onSelect,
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
        <div className="flex h-full items-center">
          <CommitGraphRow graphRow={graphRow} isSelected={isSelected} />
        </div>
      )}
      <div className="min-w-0">
        <CommitHashButton hash={commit.hash} />
      </div>
      <div className="flex min-w-0 items-center gap-1.5">
        {commit.refs.map((ref) => (
          <Badge
            key={ref}
            variant="outline"
            className="bg-background shrink-0 px-1.5 py-0 text-[10px]"
          >
            {ref}
          </Badge>
        ))}
        <span className="truncate">{commit.message}</span>
      </div>
      <span className="text-muted-foreground truncate text-xs">{commit.author}</span>
      <Tooltip>
        <TooltipTrigger asChild>
          <span className="text-muted-foreground truncate text-xs">{shortDate(commit.date)}</span>
        </TooltipTrigger>
        <TooltipContent side="top">{commit.date}</TooltipContent>
      </Tooltip>
    </div>
  )
})
