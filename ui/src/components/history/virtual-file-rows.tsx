import { useState } from 'react'
import type { FileChange } from '@/lib/commit-detail'
import { mergeClasses } from '@/lib/merge-classes'
import { ChangedFileRow } from './changed-file-row'
import { useFixedHeightRows } from './use-fixed-height-rows'
import { useKeptFocusRow } from './use-kept-focus-row'
import { useTabAcrossRows } from './use-tab-across-rows'

/** Every file row is this tall (its line below included), so rows can be placed by index. */
export const FILE_ROW_HEIGHT = 36

interface VirtualFileRowsProps {
  /** The scroll area's viewport; no rows until it exists. */
  viewport: HTMLDivElement | null
  files: readonly FileChange[]
  isWorkingTree: boolean
  isSelected: (file: FileChange) => boolean
  onToggleSelect: (item: FileChange) => void
  onQuickDiscard: (item: FileChange) => void
  onDoubleClick: (item: FileChange) => void
}

/**
 * The changed-file rows. Only the rows near the viewport exist in the document; the height is
 * that of every row. The row holding the keyboard focus stays while it is scrolled out of view,
 * and Tab moves on to the next row's checkbox as if every row were there.
 */
export function VirtualFileRows({
  viewport,
  files,
  isWorkingTree,
  isSelected,
  onToggleSelect,
  onQuickDiscard,
  onDoubleClick,
}: VirtualFileRowsProps) {
  const [list, setList] = useState<HTMLDivElement | null>(null)
  const { rangeExtractor, focusHandlers, keep } = useKeptFocusRow()
  const virtualizer = useFixedHeightRows({
    count: files.length,
    scrollElement: viewport,
    rowHeight: FILE_ROW_HEIGHT,
    rangeExtractor,
  })
  const onKeyDown = useTabAcrossRows({ list, count: files.length, enabled: isWorkingTree, keep })

  return (
    <div
      ref={setList}
      className="relative"
      style={{ height: virtualizer.getTotalSize() }}
      onKeyDown={onKeyDown}
      {...focusHandlers}
    >
      {virtualizer.getVirtualItems().map(({ index, start }) => {
        const file = files[index]
        return (
          <div
            key={`${index}:${file.path}`}
            data-index={index}
            style={{ height: FILE_ROW_HEIGHT, transform: `translateY(${start}px)` }}
            className={mergeClasses(
              'absolute inset-x-0 top-0',
              index < files.length - 1 && 'border-border/50 border-b',
            )}
          >
            <ChangedFileRow
              item={file}
              isWorkingTree={isWorkingTree}
              selected={isSelected(file)}
              onToggleSelect={onToggleSelect}
              onQuickDiscard={onQuickDiscard}
              onDoubleClick={onDoubleClick}
            />
          </div>
        )
      })}
    </div>
  )
}
