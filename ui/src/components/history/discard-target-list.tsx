import { FilePenIcon, FilePlusIcon } from 'lucide-react'
import { useState } from 'react'
import { IsolatedName } from '@/components/ui/isolated-name'
import { isolatedName, visibleName } from '@/lib/visible-name'
import type { ListedTarget } from './discard-targets'
import { useFixedHeightRows } from './use-fixed-height-rows'

/** Every target's line is this tall, so lines can be placed by index. */
const TARGET_LINE_HEIGHT = 20

/** A target's whole line as text: what a cut line gives on hover and to a screen reader. */
function targetText({ path, old_path }: ListedTarget): string {
  return old_path === null ? visibleName(path) : `${isolatedName(old_path)} → ${isolatedName(path)}`
}

/**
 * The confirmation's scrolling box of targets. Only the lines near its visible part exist in the
 * document, so that confirming thousands of files opens at once.
 */
export function DiscardTargetList({ targets }: { targets: ListedTarget[] }) {
  const [box, setBox] = useState<HTMLDivElement | null>(null)
  const virtualizer = useFixedHeightRows({
    count: targets.length,
    scrollElement: box,
    rowHeight: TARGET_LINE_HEIGHT,
  })

  return (
    <div
      ref={setBox}
      className="bg-muted/30 h-40 overflow-y-auto rounded-md border p-2 font-mono text-xs"
    >
      <ul className="relative" style={{ height: virtualizer.getTotalSize() }}>
        {virtualizer.getVirtualItems().map(({ index, start }) => {
          const target = targets[index]
          const text = targetText(target)
          return (
            <li
              key={`${index}:${target.path}`}
              title={text}
              aria-label={text}
              style={{ height: TARGET_LINE_HEIGHT, transform: `translateY(${start}px)` }}
              className="absolute inset-x-0 top-0 flex min-w-0 items-center gap-2"
            >
              {target.is_untracked ? (
                <FilePlusIcon className="size-3.5 shrink-0 text-blue-500" />
              ) : (
                <FilePenIcon className="size-3.5 shrink-0 text-amber-500" />
              )}
              {target.old_path === null ? (
                <IsolatedName name={target.path} className="truncate" />
              ) : (
                <span className="truncate">
                  <IsolatedName name={target.old_path} /> → <IsolatedName name={target.path} />
                </span>
              )}
            </li>
          )
        })}
      </ul>
    </div>
  )
}
