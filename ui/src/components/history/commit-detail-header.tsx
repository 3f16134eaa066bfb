import { TrashIcon } from 'lucide-react'
import { useTranslation } from 'react-i18next'
import { Button } from '@/components/ui/button'
import { Checkbox } from '@/components/ui/checkbox'
import type { CommitDetail } from '@/lib/commit-detail'
import { CommitHashButton } from './commit-hash-button'

interface CommitDetailHeaderProps {
  commitDetail: CommitDetail
  isWorkingTree: boolean
  fileCount: number
  selectedCount: number
  allSelected: boolean
  someSelected: boolean
  discarding: boolean
  onToggleAll: () => void
  onDiscardSelected: () => void
}

/** The title line with the discard button, and the line of commit facts or select-all. */
export function CommitDetailHeader({
  commitDetail,
  isWorkingTree,
  fileCount,
  selectedCount,
  allSelected,
  someSelected,
  discarding,
  onToggleAll,
  onDiscardSelected,
}: CommitDetailHeaderProps) {
  const { t } = useTranslation()
  const canSelect = isWorkingTree && fileCount > 0

  return (
    <div className="bg-muted/20 shrink-0 border-b p-3">
      <div className="flex min-w-0 items-center gap-2">
        <h3 className="min-w-0 flex-1 truncate text-sm font-semibold">
          {isWorkingTree ? t('repo.uncommitted_changes') : commitDetail.message}
        </h3>
        {canSelect && (
          <Button
            variant="destructive"
            size="xs"
            disabled={selectedCount === 0 || discarding}
            onClick={onDiscardSelected}
          >
            <TrashIcon />
            {selectedCount > 0
              ? t('repo.discard_selected_count', { count: selectedCount })
              : t('repo.discard_selected')}
          </Button>
        )}
      </div>
      <div className="text-muted-foreground mt-1.5 flex min-h-6 items-center gap-3 text-xs">
        {isWorkingTree ? (
          <>
            <span>{t('repo.working_tree_title')}</span>
            {canSelect && (
              <>
                <span className="bg-border h-3.5 w-px" />
                <span className="flex items-center gap-1.5">
                  <Checkbox
                    id="select-all-files"
                    checked={allSelected ? true : someSelected ? 'indeterminate' : false}
                    onCheckedChange={onToggleAll}
                  />
                  <label htmlFor="select-all-files" className="cursor-pointer select-none">
                    {allSelected ? t('repo.deselect_all') : t('repo.select_all')}
                  </label>
                </span>
              </>
            )}
          </>
        ) : (
          <>
            <span className="truncate">
              <span className="font-bold">{t('repo.author')}:</span> {commitDetail.author}
            </span>
            <span className="shrink-0">
              <span className="font-bold">{t('repo.date')}:</span> {commitDetail.date}
            </span>
            <CommitHashButton hash={commitDetail.hash} badge />
          </>
        )}
        <span className="ml-auto flex shrink-0 items-center gap-3">
          <span className="hidden sm:inline">{t('repo.double_click_diff_hint')}</span>
          <span>{`${t('repo.changed_files')}: ${fileCount}`}</span>
        </span>
      </div>
    </div>
  )
}
