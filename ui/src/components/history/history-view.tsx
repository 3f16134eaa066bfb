import { useCallback, useState } from 'react'
import { useTranslation } from 'react-i18next'
import { CommitDetailPane } from '@/components/history/commit-detail-pane'
import { CreateBranchDialog } from '@/components/history/create-branch-dialog'
import { DeleteBranchDialog } from '@/components/history/delete-branch-dialog'
import type { BranchInfo } from '@/lib/branch-info'
import type { RepositoryInfo } from '@/lib/repository-info'
import { CommitList } from './commit-list'
import { CommitListFooter } from './commit-list-footer'
import { isNearListEnd } from './commit-paging'
import { GraphToggle } from './graph-toggle'
import { HistorySidebar } from './history-sidebar'
import { useBranchSwitch } from './use-branch-switch'
import { useCommitGraph } from './use-commit-graph'
import { useCommitSelection } from './use-commit-selection'
import { useGraphSetting } from './use-graph-setting'
import { useHistoryData } from './use-history-data'

interface HistoryViewProps {
  repository: RepositoryInfo
  /** Raised by the repository view after each fetch, pull and push; each change reloads. */
  refreshKey: number
  onBranchesLoaded?: (branches: BranchInfo[]) => void
}

/** Branches and tags beside the paged commit list with its graph, above the detail pane. */
export function HistoryView({ repository, refreshKey, onBranchesLoaded }: HistoryViewProps) {
  const { t } = useTranslation()
  const data = useHistoryData(repository.path, refreshKey, onBranchesLoaded)
  const selection = useCommitSelection(repository.path, refreshKey)
  const { graphShown, toggleGraph } = useGraphSetting()
  const graph = useCommitGraph(data.commits, graphShown)
  const [createOpen, setCreateOpen] = useState(false)
  const [deleteOpen, setDeleteOpen] = useState(false)
  const [branchToDelete, setBranchToDelete] = useState<BranchInfo | null>(null)
  const { reload, loadMore } = data

  const reloadKeepingSelection = useCallback(() => void reload(), [reload])
  const switchBranch = useBranchSwitch(repository.path, reloadKeepingSelection)
  const onViewportScroll = useCallback(
    (viewport: HTMLDivElement) => {
      if (isNearListEnd(viewport)) void loadMore()
    },
    [loadMore],
  )
  const openDeleteDialog = useCallback((branch: BranchInfo) => {
    setBranchToDelete(branch)
    setDeleteOpen(true)
  }, [])
  const openCreateDialog = useCallback(() => setCreateOpen(true), [])
  const onSwitchBranch = useCallback((branch: BranchInfo) => void switchBranch(branch), [switchBranch])

  return (
    <div className="flex h-full min-h-0 w-full overflow-hidden">
      <HistorySidebar
        branches={data.branches}
        tags={data.tags}
        onCreateBranch={openCreateDialog}
        onDeleteBranch={openDeleteDialog}
        onSwitchBranch={onSwitchBranch}
        onShowUncommittedChanges={selection.showWorkingTree}
      />
      <div className="flex min-w-0 flex-1 flex-col">
        <div className="flex min-h-0 flex-1 flex-col">
          <div className="flex shrink-0 items-center justify-between border-b px-4 py-1.5">
            <h2 className="text-sm font-semibold">
              {t('repo.commits')} ({data.commits.length})
            </h2>
            <GraphToggle shown={graphShown} onToggle={toggleGraph} />
          </div>
          <CommitList
            commits={data.commits}
            listId={data.listId}
            graph={graph}
            graphShown={graphShown}
            selectedHash={selection.selectedHash}
            onSelect={selection.selectCommit}
            onViewportScroll={onViewportScroll}
            footer={
              <CommitListFooter
                count={data.commits.length}
                hasMore={data.hasMore}
                loadingMore={data.loadingMore}
                onLoadMore={() => void loadMore()}
              />
            }
          />
        </div>
        <div className="h-2/5 min-h-[250px] shrink-0 border-t">
          {selection.commitDetail ? (
            <CommitDetailPane
              repository={repository}
              commitDetail={selection.commitDetail}
              onRefreshWorkingTree={selection.showWorkingTree}
            />
          ) : (
            <div className="text-muted-foreground flex h-full items-center justify-center text-sm">
              {t('repo.select_commit_prompt')}
            </div>
          )}
        </div>
      </div>
      <CreateBranchDialog
        repository={repository}
        branches={data.branches}
        open={createOpen}
        onOpenChange={setCreateOpen}
        onCreated={reloadKeepingSelection}
      />
      <DeleteBranchDialog
        repository={repository}
        branch={branchToDelete}
        open={deleteOpen}
        onOpenChange={setDeleteOpen}
        onDeleted={reloadKeepingSelection}
      />
    </div>
  )
}
