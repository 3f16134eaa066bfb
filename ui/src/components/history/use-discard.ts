import { useCallback, useState } from 'react'
import { useTranslation } from 'react-i18next'
import { afterPaint } from '@/lib/after-paint'
import type { DiscardResult } from '@/lib/discard'
import { shownError } from '@/lib/error-message'
import { invoke } from '@/lib/invoke'
import { showToast } from '@/lib/show-toast'
import { isolatedName } from '@/lib/visible-name'
import { type ListedTarget, type SelectedRow, wireTarget } from './discard-targets'

interface DiscardOptions {
  repoPath: string
  /** Replaces the row selection after a discard. */
  setSelection: (rows: SelectedRow[]) => void
  onRefreshWorkingTree?: () => void
}

/** The confirmation's targets and the discard it starts, with its outcome toast. */
export function useDiscard({ repoPath, setSelection, onRefreshWorkingTree }: DiscardOptions) {
  const { t } = useTranslation()
  const [targets, setTargets] = useState<ListedTarget[]>([])
  const [dialogOpen, setDialogOpen] = useState(false)
  const [discarding, setDiscarding] = useState(false)

  const ask = useCallback((next: ListedTarget[]) => {
    setTargets(next)
    setDialogOpen(true)
  }, [])

  const confirm = useCallback(async () => {
    setDiscarding(true)
    try {
      // "Discarding..." and the disabled buttons are on screen while the call holds the window.
      await afterPaint()
      const result = await invoke<DiscardResult>('discard_working_tree_files', {
        targetPath: repoPath,
        targets: targets.map(wireTarget),
      })
      reportOutcome(result)
      setDialogOpen(false)
      onRefreshWorkingTree?.()
    } catch (error) {
      console.error('Failed to discard changes:', error)
      showToast.error(t('repo.discard_failed', { error: shownError(error) }))
    } finally {
      setDiscarding(false)
    }

    function reportOutcome({ succeeded, failed, kept }: DiscardResult) {
      if (kept?.length) {
        const copies = kept.map((k) => `${isolatedName(k.path)} → ${isolatedName(k.copy)}`).join(', ')
        showToast.warning(t('repo.discard_kept_copies', { copies }))
      }
      if (failed.length === 0) {
        showToast.success(t('repo.discard_success'))
        setSelection([])
      } else if (succeeded.length > 0) {
        showToast.error(`${t('repo.discard_partial_fail')}: ${failed.map((f) => isolatedName(f.path)).join(', ')}`)
        // A failure names only a path: every row sent with that path stays ticked.
        const failedPaths = new Set(failed.map((f) => f.path))
        setSelection(
          targets
            .filter((target) => failedPaths.has(target.path))
            .map(({ path, status }) => ({ path, status })),
        )
      } else {
        showToast.error(`${t('repo.discard_partial_fail')}: ${failed.map((f) => isolatedName(f.error)).join(', ')}`)
      }
    }
  }, [repoPath, targets, setSelection, onRefreshWorkingTree, t])

  return { targets, dialogOpen, setDialogOpen, discarding, ask, confirm }
}
