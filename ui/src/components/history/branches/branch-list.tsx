import { GlobeIcon, LaptopIcon } from 'lucide-react'
import { useMemo } from 'react'
import { useTranslation } from 'react-i18next'
import type { BranchInfo } from '@/lib/branch-info'
import { BranchSection } from './branch-section'

interface BranchListProps {
  branches: BranchInfo[]
  onCreateBranch: () => void
  onDeleteBranch: (branch: BranchInfo) => void
  onSwitchBranch: (branch: BranchInfo) => void
}

/** The local branches above the remote ones, each a tree of its own. */
export function BranchList({
  branches,
  onCreateBranch,
  onDeleteBranch,
  onSwitchBranch,
}: BranchListProps) {
  const { t } = useTranslation()
  const local = useMemo(() => branches.filter((branch) => branch.is_local), [branches])
  const remote = useMemo(() => branches.filter((branch) => !branch.is_local), [branches])
  return (
    <div className="flex min-w-0 flex-col gap-2 p-2">
      <BranchSection
        title={t('repo.local_branches')}
        icon={<LaptopIcon className="size-3.5 shrink-0 text-sky-500" />}
        branches={local}
        onCreateBranch={onCreateBranch}
        onDeleteBranch={onDeleteBranch}
        onSwitchBranch={onSwitchBranch}
      />
      <div className="bg-border h-px shrink-0" />
      <BranchSection
        title={t('repo.remote_branches')}
        icon={<GlobeIcon className="size-3.5 shrink-0 text-indigo-500" />}
        branches={remote}
        onSwitchBranch={onSwitchBranch}
        searchable
        searchPlaceholder={t('repo.search_branches')}
      />
    </div>
  )
}
