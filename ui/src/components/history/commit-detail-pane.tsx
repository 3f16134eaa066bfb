import { CircleCheckIcon } from 'lucide-react'
import { useCallback, useLayoutEffect, useMemo, useState } from 'react'
import { useTranslation } from 'react-i18next'
import { ScrollArea } from '@/components/ui/scroll-area'
import { type CommitDetail, type FileChange, WORKING_TREE } from '@/lib/commit-detail'
import type { RepositoryInfo } from '@/lib/repository-info'
import { CommitDetailHeader } from './commit-detail-header'
import { DiscardConfirmDialog } from './discard-confirm-dialog'
import { discardTargets, rowKey, targetOf } from './discard-targets'
import { openFileDiff } from './open-file-diff'
import { useDiscard } from './use-discard'
import { useFileSelection } from './use-file-selection'
import { VirtualFileRows } from './virtual-file-rows'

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

  const [viewport, setViewport] = useState<HTMLDivElement | null>(null)
  // Another commit's files begin at the top, before they are drawn; the same detail shown again
  // (the working tree after a discard) keeps its place.
  useLayoutEffect(() => {
    if (viewport) viewport.scrollTop = 0
  }, [viewport, commitDetail.hash])
  const isSelected = useCallback((file: FileChange) => selectedRows.has(rowKey(file)), [selectedRows])
  const { ask } = discard
  const quickDiscard = useCallback((item: FileChange) => ask([targetOf(item)]), [ask])
  const openDiff = useCallback(
    (item: FileChange) => void openFileDiff(repository.path, commitDetail.hash, item),
    [repository.path, commitDetail.hash],
  )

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
        <ScrollArea className="min-h-0 flex-1" viewportRef={setViewport}>
          <VirtualFileRows
            viewport={viewport}
            files={files}
            isWorkingTree={isWorkingTree}
            isSelected={isSelected}
            onToggleSelect={selection.toggle}
            onQuickDiscard={quickDiscard}
            onDoubleClick={openDiff}
          />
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
