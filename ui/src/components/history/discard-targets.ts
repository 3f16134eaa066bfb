import type { FileChange } from '@/lib/commit-detail'
import type { DiscardFileTarget } from '@/lib/discard'

/** A listed file as a target: untracked exactly when its status says so. */
export function targetOf(file: FileChange): DiscardFileTarget {
  return { path: file.path, is_untracked: file.status === 'untracked' }
}

/** One target per path, in order; a path no longer listed is sent as tracked. */
export function discardTargets(
  paths: string[],
  filesByPath: ReadonlyMap<string, FileChange>,
): DiscardFileTarget[] {
  return paths.map((path) => {
    const file = filesByPath.get(path)
    return file ? targetOf(file) : { path, is_untracked: false }
  })
}
