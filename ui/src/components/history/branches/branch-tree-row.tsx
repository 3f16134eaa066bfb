import { ChevronDownIcon, ChevronRightIcon, FolderIcon, FolderOpenIcon } from 'lucide-react'
import type { BranchInfo } from '@/lib/branch-info'
import { BranchLeafRow } from './branch-leaf-row'
import type { BranchTreeNode } from './build-branch-tree'
import { CountPill } from './count-pill'
import { IsolatedName } from '@/components/ui/isolated-name'

/** Px per level of the tree. */
const INDENT_STEP = 14

export interface BranchTreeRowProps {
  node: BranchTreeNode
  level?: number
  isFolderExpanded: (fullPath: string) => boolean
  onToggleFolder: (fullPath: string) => void
  onDeleteBranch?: (branch: BranchInfo) => void
  onSwitchBranch?: (branch: BranchInfo) => void
}

/** One node of the tree: a branch, or a folder followed, while open, by its children. */
export function BranchTreeRow(props: BranchTreeRowProps) {
  const { node, level = 0, isFolderExpanded, onToggleFolder } = props
  if (!node.isFolder)
    return (
      <BranchLeafRow
        name={node.name}
        branch={node.branch!}
        indent={level * INDENT_STEP + 12}
        onDeleteBranch={props.onDeleteBranch}
        onSwitchBranch={props.onSwitchBranch}
      />
    )

  const open = isFolderExpanded(node.fullPath)
  const Chevron = open ? ChevronDownIcon : ChevronRightIcon
  const Folder = open ? FolderOpenIcon : FolderIcon
  return (
    <>
      <button
        type="button"
        aria-expanded={open}
        onClick={() => onToggleFolder(node.fullPath)}
        className="hover:bg-muted/60 flex w-full min-w-0 items-center gap-1.5 rounded-md py-1 pr-2 text-left text-sm"
        style={{ paddingLeft: level * INDENT_STEP + 8 }}
      >
        <Chevron className="text-muted-foreground size-3.5 shrink-0" />
        <Folder className="size-3.5 shrink-0 text-amber-500" />
        <IsolatedName name={node.name} className="min-w-0 flex-1 truncate font-medium" />
        <CountPill>{node.totalBranches}</CountPill>
      </button>
      {open &&
        node.children.map((child) => (
          <BranchTreeRow key={child.id} {...props} node={child} level={level + 1} />
        ))}
    </>
  )
}
