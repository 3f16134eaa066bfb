import { useCallback, useState } from 'react'
import { useTranslation } from 'react-i18next'
import type { DiscardFileTarget, DiscardResult } from '@/lib/discard'
import { errorMessage } from '@/lib/error-message'
import { invoke } from '@/lib/invoke'
import { showToast } from '@/lib/show-toast'

interface DiscardOptions {
  repoPath: string
  /** Replaces the file selection after a discard. */
  setSelection: (paths: string[]) => void
  onRefreshWorkingTree?: () => void
}

/** The confirmation's targets and the discard it starts, with its outcome toast. */
export function useDiscard({ repoPath, setSelection, onRefreshWorkingTree }: DiscardOptions) {
  const { t } = useTranslation()
  const [targets, setTargets] = useState<DiscardFileTarget[]>([])
  const [dialogOpen, setDialogOpen] = useState(false)
  const [discarding, setDiscarding] = useState(false)

  const ask = useCallback((next: DiscardFileTarget[]) => {
    setTargets(next)
    setDialogOpen(true)
  }, [])

  const confirm = useCallback(async () => {
    setDiscarding(true)
    try {
      const result = await invoke<DiscardResult>('discard_working_tree_files', {
        targetPath: repoPath,
        targets,
      })
      reportOutcome(result)
      setDialogOpen(false)
      onRefreshWorkingTree?.()
    } catch (error) {
      console.error('Failed to discard changes:', error)
      showToast.error(t('repo.discard_failed', { error: errorMessage(error) }))
    } finally {
      setDiscarding(false)
    }

    function reportOutcome({ succeeded, failed }: DiscardResult) {
      if (failed.length === 0) {
        showToast.success(t('repo.discard_success'))
        setSelection([])
      } else if (succeeded.length > 0) {
        showToast.error(`${t('repo.discard_partial_fail')}: ${failed.map((f) => f.path).join(', ')}`)
        setSelection(failed.map((f) => f.path))
      } else {
        showToast.error(`${t('repo.discard_partial_fail')}: ${failed.map((f) => f.error).join(', ')}`)
      }
    }
  }, [repoPath, targets, setSelection, onRefreshWorkingTree, t])

  return { targets, dialogOpen, setDialogOpen, discarding, ask, confirm }
}
