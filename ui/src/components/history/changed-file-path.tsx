import { ArrowRightIcon } from 'lucide-react'
import type { FileChange } from '@/lib/commit-detail'
import { splitFilePath } from './split-file-path'
import { IsolatedName, isolateDirection } from '@/components/ui/isolated-name'
import { visibleName } from '@/lib/visible-name'

/** A changed file's path: a rename from its old path, a deleted file struck through. */
export function ChangedFilePath({ item }: { item: FileChange }) {
  if (item.status === 'renamed' && item.old_path) {
    return (
      // Space runs out for the old path first, then for the new folder: the new file name stays.
      <span className="flex min-w-0 items-center gap-1.5 font-mono text-xs">
        <IsolatedName
          name={item.old_path}
          className="text-muted-foreground min-w-[3ch] shrink-[1000] truncate line-through"
        />
        <ArrowRightIcon className="text-muted-foreground size-3 shrink-0" />
        <NewPathKeepingFileName path={item.path} />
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
  return <PathParts path={item.path} />
}

/** One isolate for the whole path, whose folder and file name are drawn apart. */
function PathParts({ path }: { path: string }) {
  const { dir, file } = splitFilePath(path)
  return (
    <span className="min-w-0 truncate font-mono text-xs" style={isolateDirection}>
      {dir && <span className="text-muted-foreground">{visibleName(dir)}</span>}
      <span className="font-medium">{visibleName(file)}</span>
    </span>
  )
}

/** A rename's new path, cut in its folder so that its file name stays in view. */
function NewPathKeepingFileName({ path }: { path: string }) {
  const { dir, file } = splitFilePath(path)
  return (
    <span className="flex min-w-0" style={isolateDirection}>
      {dir && <span className="text-muted-foreground min-w-0 shrink-[100] truncate">{visibleName(dir)}</span>}
      <span className="min-w-0 truncate font-medium">{visibleName(file)}</span>
    </span>
  )
}
