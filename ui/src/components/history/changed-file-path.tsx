import { ArrowRightIcon } from 'lucide-react'
import type { FileChange } from '@/lib/commit-detail'
import { splitFilePath } from './split-file-path'
import { IsolatedName, isolateDirection } from '@/components/ui/isolated-name'
import { visibleName } from '@/lib/visible-name'

/** A changed file's path: a rename from its old path, a deleted file struck through. */
export function ChangedFilePath({ item }: { item: FileChange }) {
  if (item.status === 'renamed' && item.old_path) {
    return (
      // Space runs out for the old path first; the new one is then cut from its start, so that
      // its file name stays in view.
      <span className="flex min-w-0 items-center gap-1.5 font-mono text-xs">
        <IsolatedName
          name={item.old_path}
          className="text-muted-foreground min-w-[3ch] shrink-[1000] truncate line-through"
        />
        <ArrowRightIcon className="text-muted-foreground size-3 shrink-0" />
        <span dir="rtl" className="min-w-0 truncate">
          <span dir="ltr" className="font-medium" style={isolateDirection}>
            {visibleName(item.path)}
          </span>
        </span>
      </span>
    )
  }
  if (item.status === 'deleted') {
    return (
      <IsolatedName
        name={item.path}
        className="text-muted-foreground min-w-0 truncate font-mono text-xs line-through"
      />
    )
  }
  const { dir, file } = splitFilePath(item.path)
  return (
    // One isolate for the whole path, whose parts are drawn apart.
    <span className="min-w-0 truncate font-mono text-xs" style={isolateDirection}>
      {dir && <span className="text-muted-foreground">{visibleName(dir)}</span>}
      <span className="font-medium">{visibleName(file)}</span>
    </span>
  )
}
