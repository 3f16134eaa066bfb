import { useCallback, useState } from 'react'
import type { FileChange } from '@/lib/commit-detail'
import { rowKey, type SelectedRow } from './discard-targets'

/**
 * The rows ticked for discarding, in the order they were ticked; a row is its path and status.
 * A ticked row that has left the list stays ticked: it still counts and is still sent.
 */
export function useFileSelection(files: FileChange[]) {
  const [selected, setSelected] = useState<SelectedRow[]>([])

  const allSelected = files.length > 0 && selected.length === files.length
  const someSelected = selected.length > 0 && selected.length < files.length

  const toggle = useCallback((file: FileChange) => {
    const key = rowKey(file)
    setSelected((current) =>
      current.some((row) => rowKey(row) === key)
        ? current.filter((row) => rowKey(row) !== key)
        : [...current, { path: file.path, status: file.status }],
    )
  }, [])

  const toggleAll = useCallback(() => {
    const rows = new Map(files.map(({ path, status }) => [rowKey({ path, status }), { path, status }]))
    setSelected(allSelected ? [] : [...rows.values()])
  }, [allSelected, files])

  return { selected, allSelected, someSelected, toggle, toggleAll, replace: setSelected }
}
