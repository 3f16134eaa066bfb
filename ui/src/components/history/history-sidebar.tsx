import { GitPullRequestIcon, PlusIcon } from 'lucide-react'
import { memo } from 'react'
import { useTranslation } from 'react-i18next'
import { BranchList } from '@/components/history/branches/branch-list'
import { Button } from '@/components/ui/button'
import { Tabs, TabsContent, TabsList, TabsTrigger } from '@/components/ui/tabs'
import type { BranchInfo, TagInfo } from '@/lib/branch-info'
import { TagList } from './tag-list'

interface HistorySidebarProps {
  branches: BranchInfo[]
  tags: readonly TagInfo[]
  onCreateBranch: () => void
  onDeleteBranch: (branch: BranchInfo) => void
  onSwitchBranch: (branch: BranchInfo) => void
  onShowUncommittedChanges: () => void
}

// The active tab's only line is the primary one below it, in both themes: the active state's
// border colour is set whole (so the kit's dark-theme border gives way) before its bottom side.
const TAB_TRIGGER = [
  'h-full rounded-none border-0 border-b-2 border-transparent data-[state=active]:shadow-none',
  'data-[state=active]:border-transparent data-[state=active]:border-b-primary',
].join(' ')

/**
 * The left column: the branch tree with the uncommitted-changes entry, and the tags. Drawn again
 * only when its own props change, not with each page of commits.
 */
export const HistorySidebar = memo(function HistorySidebar({
  branches,
  tags,
  onCreateBranch,
  onDeleteBranch,
  onSwitchBranch,
  onShowUncommittedChanges,
}: HistorySidebarProps) {
  const { t } = useTranslation()
  return (
    <Tabs defaultValue="branches" className="h-full w-64 shrink-0 gap-0 border-r">
      <TabsList className="h-9 w-full shrink-0 rounded-none border-b p-0">
        <TabsTrigger value="branches" className={TAB_TRIGGER}>
          {t('repo.branches')}
        </TabsTrigger>
        <TabsTrigger value="tags" className={TAB_TRIGGER}>
          {t('repo.tags')}
        </TabsTrigger>
      </TabsList>
      <TabsContent value="branches" className="flex min-h-0 flex-col">
        <div className="flex shrink-0 items-center justify-between px-3 pt-2">
          <span className="text-muted-foreground text-xs font-semibold uppercase">
            {t('repo.branches')}
          </span>
          <Button variant="ghost" size="xs" onClick={onCreateBranch}>
            <PlusIcon />
            {t('repo.create')}
          </Button>
        </div>
        <div className="shrink-0 px-2 py-1">
          <Button variant="ghost" className="w-full justify-start" onClick={onShowUncommittedChanges}>
            <GitPullRequestIcon />
            {t('repo.uncommitted_changes')}
          </Button>
        </div>
        <div className="min-h-0 flex-1 overflow-y-auto">
          <BranchList
            branches={branches}
            onCreateBranch={onCreateBranch}
            onDeleteBranch={onDeleteBranch}
            onSwitchBranch={onSwitchBranch}
          />
        </div>
      </TabsContent>
      <TabsContent value="tags">
        <TagList tags={tags} />
      </TabsContent>
    </Tabs>
  )
})
