import { ArrowRightIcon } from 'lucide-react'
import type { FileChange } from '@/lib/commit-detail'
import { splitFilePath } from './split-file-path'

/** A changed file's path: a rename from its old path, a deleted file struck through. */
export function ChangedFilePath({ item }: { item: FileChange }) {
  if (item.status === 'renamed' && item.old_path) {
    return (
      <span className="flex min-w-0 items-center gap-1.5 truncate font-mono text-xs">
        <span className="text-muted-foreground truncate line-through">{item.old_path}</span>
        <ArrowRightIcon className="text-muted-foreground size-3 shrink-0" />
        <span className="truncate font-medium">{item.path}</span>
      </span>
    )
  }
  if (item.status === 'deleted') {
    return (
      <span className="text-muted-foreground min-w-0 truncate font-mono text-xs line-through">
        {item.path}
      </span>
    )
  }
  const { dir, file } = splitFilePath(item.path)
  return (
    <span className="min-w-0 truncate font-mono text-xs">
      {dir && <span className="text-muted-foreground">{dir}</span>}
      <span className="font-medium">{file}</span>
    </span>
  )
}
