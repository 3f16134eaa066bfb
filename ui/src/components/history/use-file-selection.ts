import { useCallback, useState } from 'react'
import type { FileChange } from '@/lib/commit-detail'

/**
 * The files ticked for discarding, in the order they were ticked. A ticked path that has left
 * the list stays ticked: it still counts and is still sent.
 */
export function useFileSelection(files: FileChange[]) {
  const [selected, setSelected] = useState<string[]>([])

  const allSelected = files.length > 0 && selected.length === files.length
  const someSelected = selected.length > 0 && selected.length < files.length

  const toggle = useCallback((path: string) => {
    setSelected((current) =>
      current.includes(path) ? current.filter((p) => p !== path) : [...current, path],
    )
  }, [])

  const toggleAll = useCallback(() => {
    setSelected(allSelected ? [] : [...new Set(files.map((file) => file.path))])
  }, [allSelected, files])

  return { selected, allSelected, someSelected, toggle, toggleAll, replace: setSelected }
}
