import { Plus, Settings } from 'lucide-react'
import { useState } from 'react'
import { useTranslation } from 'react-i18next'
import { Button } from '@/components/ui/button'
import { shownError } from '@/lib/error-message'
import { invoke } from '@/lib/invoke'
import type { RepositoryInfo } from '@/lib/repository-info'
import { showToast } from '@/lib/show-toast'
import type { WorktreeInfo } from '@/lib/worktree-info'
import { CreateWorktreeDialog } from './create-worktree-dialog'
import { useForceRemovalQuestion } from './force-removal-dialog'
import { removeWorktree } from './remove-worktree'
import { useKelpoInstalled } from './use-kelpo-installed'
import { useWorktreeList } from './use-worktree-list'
import { WorktreeCard, type OpenCommand } from './worktree-card'
import { WorktreeSettingsDialog } from './worktree-settings-dialog'

/** The worktree mode of the repository view: the linked worktrees as cards, and their dialogs. */
export function WorktreeManager({ repository }: { repository: RepositoryInfo }) {
  const { t } = useTranslation()
  const { worktrees, loading, reload } = useWorktreeList(repository.path)
  const kelpoInstalled = useKelpoInstalled()
  const [kelpoOpeningPath, setKelpoOpeningPath] = useState<string | null>(null)
  const [settingsOpen, setSettingsOpen] = useState(false)
  const [createOpen, setCreateOpen] = useState(false)
  const forceRemoval = useForceRemovalQuestion()

  const open = (command: OpenCommand, path: string) =>
    invoke(command, { path }).catch((error: unknown) =>
      showToast.error(t('worktree.open_failed', { error: shownError(error) })),
    )

  const openInKelpo = async (worktree: WorktreeInfo) => {
    setKelpoOpeningPath(worktree.path)
    try {
      await invoke('open_in_kelpo', {
        repoName: repository.name,
        branchName: worktree.branch || null,
        worktreePath: worktree.path,
      })
    } catch (error) {
      showToast.error(t('worktree.kelpo_failed', { error: shownError(error) }))
    } finally {
      setKelpoOpeningPath(null)
    }
  }

  const remove = async (worktree: WorktreeInfo) => {
    const outcome = await removeWorktree(repository.path, worktree.path, () =>
      forceRemoval.ask(worktree),
    )
    if (outcome.kind === 'removed') {
      showToast.success(t('worktree.removed'))
    } else if (outcome.kind === 'main-working-tree') {
      showToast.error(t('worktree.cannot_remove_main'))
    } else if (outcome.kind === 'failed') {
      showToast.error(t('worktree.remove_failed', { error: outcome.error }))
    }
    // A worktree kept after a refusal as dirty may have been listed clean: its card is read again.
    if (outcome.kind === 'removed' || outcome.kind === 'kept') await reload()
  }

  return (
    <div className="bg-muted/5 flex h-full flex-col overflow-auto">
      <div className="flex items-start justify-between gap-4 p-6 pb-2">
        <div>
          <h2 className="text-xl font-bold">{t('worktree.title')}</h2>
          <p className="text-muted-foreground text-sm">{t('worktree.description')}</p>
        </div>
        <div className="flex shrink-0 gap-2">
          <Button variant="outline" size="sm" onClick={() => setSettingsOpen(true)}>
            <Settings />
            {t('worktree.settings')}
          </Button>
          <Button size="sm" onClick={() => setCreateOpen(true)}>
            <Plus />
            {t('worktree.add')}
          </Button>
        </div>
      </div>
      <div className="p-6">
        {loading ? (
          <p className="text-muted-foreground text-center text-sm">{t('app.loading')}</p>
        ) : worktrees.length === 0 ? (
          <div className="rounded-lg border border-dashed p-12 text-center">
            <h3 className="text-lg font-semibold">{t('worktree.empty_title')}</h3>
            <p className="text-muted-foreground mt-1 mb-4 text-sm">{t('worktree.empty_desc')}</p>
            <Button onClick={() => setCreateOpen(true)}>{t('worktree.create_first')}</Button>
          </div>
        ) : (
          <div className="grid grid-cols-1 gap-4 md:grid-cols-2 xl:grid-cols-3">
            {worktrees.map((worktree) => (
              <WorktreeCard
                key={worktree.path}
                worktree={worktree}
                removable={worktree.path !== repository.path}
                kelpoInstalled={kelpoInstalled}
                kelpoOpening={kelpoOpeningPath === worktree.path}
                onOpen={(command) => void open(command, worktree.path)}
                onOpenInKelpo={() => void openInKelpo(worktree)}
                onRemove={() => remove(worktree)}
              />
            ))}
          </div>
        )}
      </div>
      {forceRemoval.dialog}
      <WorktreeSettingsDialog
        repository={repository}
        open={settingsOpen}
        onOpenChange={setSettingsOpen}
      />
      <CreateWorktreeDialog
        repository={repository}
        open={createOpen}
        onOpenChange={setCreateOpen}
        onCreated={() => void reload()}
      />
    </div>
  )
}
