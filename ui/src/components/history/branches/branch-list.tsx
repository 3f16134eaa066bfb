import type { BranchInfo } from '@/lib/branch-info'

interface BranchListProps {
  branches: BranchInfo[]
  onCreateBranch?: () => void
  onDeleteBranch?: (branch: BranchInfo) => void
  onSwitchBranch?: (branch: BranchInfo) => void
}

/** Minimal stand-in until the real branch tree lands: one row per branch, double-click switches. */
export function BranchList({ branches, onSwitchBranch }: BranchListProps) {
  return (
    <div className="flex flex-col p-2 text-sm">
      {branches.map((branch) => (
        <div
          key={branch.name}
          title={branch.name}
          className={branch.is_current ? 'font-medium' : undefined}
          onDoubleClick={() => onSwitchBranch?.(branch)}
        >
          {branch.name}
        </div>
      ))}
    </div>
  )
}
