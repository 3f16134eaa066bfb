import { GitBranchIcon } from 'lucide-react'
import type { BranchInfo } from '@/lib/branch-info'
import { IsolatedName } from '@/components/ui/isolated-name'
import { visibleName } from '@/lib/visible-name'
import { AheadBehindBadges } from './ahead-behind-badges'

/** The current branch in the header, with its commits to push and to pull. */
export function BranchChip({ branch }: { branch: BranchInfo }) {
  return (
    <div
      data-testid="branch-chip"
      className="bg-background/80 flex min-w-0 items-center gap-1.5 rounded-md border px-2 py-0.5 text-xs"
    >
      <GitBranchIcon className="text-primary size-3.5 shrink-0" />
      <span className="max-w-[130px] truncate font-medium" title={visibleName(branch.name)}>
        <IsolatedName name={branch.name} />
      </span>
      <AheadBehindBadges ahead={branch.ahead} behind={branch.behind} />
    </div>
  )
}
