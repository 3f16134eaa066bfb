import { useCallback, useMemo, useState } from 'react'
import type { BranchTreeNode } from './build-branch-tree'

/**
 * Which folders of a section's tree are open: the user's choice for that path, else all while a
 * search is active, else those that hold the current branch. Choices are kept by path only.
 */
export function useFolderChoices(tree: BranchTreeNode[], searching: boolean) {
  const [choices, setChoices] = useState<ReadonlyMap<string, boolean>>(() => new Map())
  const currentFolders = useMemo(() => foldersHoldingCurrent(tree), [tree])

  const isFolderExpanded = useCallback(
    (fullPath: string) => choices.get(fullPath) ?? (searching || currentFolders.has(fullPath)),
    [choices, searching, currentFolders],
  )
  const onToggleFolder = useCallback(
    (fullPath: string) => setChoices(new Map(choices).set(fullPath, !isFolderExpanded(fullPath))),
    [choices, isFolderExpanded],
  )
  const clearChoices = useCallback(() => setChoices(new Map()), [])
  return { isFolderExpanded, onToggleFolder, clearChoices }
}

function foldersHoldingCurrent(nodes: BranchTreeNode[], found = new Set<string>()): Set<string> {
  for (const node of nodes)
    if (node.isFolder && node.hasCurrentBranch) {
      found.add(node.fullPath)
      foldersHoldingCurrent(node.children, found)
    }
  return found
}
