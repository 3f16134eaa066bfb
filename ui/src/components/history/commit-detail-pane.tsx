import { CircleCheckIcon } from 'lucide-react'
import { useMemo } from 'react'
import { useTranslation } from 'react-i18next'
import { ScrollArea } from '@/components/ui/scroll-area'
import { type CommitDetail, type FileChange, WORKING_TREE } from '@/lib/commit-detail'
import type { RepositoryInfo } from '@/lib/repository-info'
import { ChangedFileRow } from './changed-file-row'
import { CommitDetailHeader } from './commit-detail-header'
import { DiscardConfirmDialog } from './discard-confirm-dialog'
import { discardTargets, rowKey, targetOf } from './discard-targets'
import { openFileDiff } from './open-file-diff'
import { useDiscard } from './use-discard'
import { useFileSelection } from './use-file-selection'

interface CommitDetailPaneProps {
  repository: RepositoryInfo
  commitDetail: CommitDetail
  /** Shows the uncommitted changes again; called after every answered discard. */
  onRefreshWorkingTree?: () => void
}

const NO_FILES: FileChange[] = []

/** The changed files of a commit, or of the working tree with selection and discard. */
export function CommitDetailPane({
  repository,
  commitDetail,
  onRefreshWorkingTree,
}: CommitDetailPaneProps) {
  const { t } = useTranslation()
  const files = commitDetail.files ?? NO_FILES
  const isWorkingTree = commitDetail.hash === WORKING_TREE
  const filesByRow = useMemo(() => new Map(files.map((file) => [rowKey(file), file])), [files])
  const selection = useFileSelection(files)
  const selectedRows = useMemo(() => new Set(selection.selected.map(rowKey)), [selection.selected])
  const discard = useDiscard({
    repoPath: repository.path,
    setSelection: selection.replace,
    onRefreshWorkingTree,
  })

  const discardSelected = () => {
    if (selection.selected.length > 0) discard.ask(discardTargets(selection.selected, filesByRow))
  }

  return (
    <div className="bg-background flex h-full min-h-0 flex-col">
      <CommitDetailHeader
        commitDetail={commitDetail}
        isWorkingTree={isWorkingTree}
        fileCount={files.length}
        selectedCount={selection.selected.length}
        allSelected={selection.allSelected}
        someSelected={selection.someSelected}
        discarding={discard.discarding}
        onToggleAll={selection.toggleAll}
        onDiscardSelected={discardSelected}
      />
      {files.length === 0 ? (
        <div className="text-muted-foreground flex flex-1 items-center justify-center gap-2 text-sm">
          {isWorkingTree ? (
            <>
              <CircleCheckIcon className="size-4 text-emerald-500" />
              {t('repo.working_tree_clean')}
            </>
          ) : (
            <span className="italic">{t('repo.no_changes')}</span>
          )}
        </div>
      ) : (
        <ScrollArea className="min-h-0 flex-1">
          <div className="divide-border/50 divide-y">
            {files.map((file, index) => (
              <ChangedFileRow
                key={`${index}:${file.path}`}
                item={file}
                isWorkingTree={isWorkingTree}
                selected={selectedRows.has(rowKey(file))}
                onToggleSelect={selection.toggle}
                onQuickDiscard={(item) => discard.ask([targetOf(item)])}
                onDoubleClick={(item) => void openFileDiff(repository.path, commitDetail.hash, item)}
              />
            ))}
          </div>
        </ScrollArea>
      )}
      <DiscardConfirmDialog
        open={discard.dialogOpen}
        onOpenChange={discard.setDialogOpen}
        targets={discard.targets}
        onConfirm={() => void discard.confirm()}
        isDiscarding={discard.discarding}
      />
    </div>
  )
}
