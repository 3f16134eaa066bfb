import type { FileChange } from '@/lib/commit-detail'
import type { DiscardFileTarget } from '@/lib/discard'

/** A ticked row: a path listed twice (a staged deletion and an untracked file) is two rows. */
export interface SelectedRow {
  path: string
  status: string
}

/** A target as the confirmation lists it: a rename names the path it came from as well. */
export interface ListedTarget extends DiscardFileTarget, SelectedRow {
  old_path: string | null
}

/** The identity of a listed row: its path and its status. */
export function rowKey({ path, status }: SelectedRow): string {
  return `${status}\u0000${path}`
}

/** A listed file as a target: untracked exactly when its status says so. */
export function targetOf(file: FileChange): ListedTarget {
  return {
    path: file.path,
    is_untracked: file.status === 'untracked',
    status: file.status,
    old_path: file.status === 'renamed' ? file.old_path : null,
  }
}

/** One target per ticked row, in order; a row no longer listed is sent as tracked. */
export function discardTargets(
  rows: SelectedRow[],
  filesByRow: ReadonlyMap<string, FileChange>,
): ListedTarget[] {
  return rows.map((row) => {
    const file = filesByRow.get(rowKey(row))
    return file ? targetOf(file) : { ...row, is_untracked: false, old_path: null }
  })
}

/** What the request carries of a target. */
export function wireTarget({ path, is_untracked }: DiscardFileTarget): DiscardFileTarget {
  return { path, is_untracked }
}
