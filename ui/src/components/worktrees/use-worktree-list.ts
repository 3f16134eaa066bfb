import { useCallback, useEffect, useRef, useState } from 'react'
import { useTranslation } from 'react-i18next'
import { afterPaint } from '@/lib/after-paint'
import { shownError } from '@/lib/error-message'
import { invoke } from '@/lib/invoke'
import { showToast } from '@/lib/show-toast'
import type { WorktreeInfo } from '@/lib/worktree-info'

/**
 * The linked worktrees of the repository at `repoPath`, loaded when it or the UI language
 * changes and on `reload`. Only the newest load's reply is applied; a reload always concerns
 * the repository shown at that moment.
 */
export function useWorktreeList(repoPath: string) {
  const { t, i18n } = useTranslation()
  const [worktrees, setWorktrees] = useState<WorktreeInfo[]>([])
  const [loading, setLoading] = useState(true)
  const shownRepoPath = useRef(repoPath)
  const newestLoad = useRef(0)

  const reload = useCallback(async () => {
    const load = ++newestLoad.current
    setLoading(true)
    try {
      await afterPaint()
      const list = await invoke<WorktreeInfo[]>('list_worktrees', {
        repoPath: shownRepoPath.current,
      })
      if (load === newestLoad.current) setWorktrees(list)
    } catch (error) {
      if (load === newestLoad.current)
        showToast.error(t('worktree.load_failed', { error: shownError(error) }))
    } finally {
      if (load === newestLoad.current) setLoading(false)
    }
  }, [t])

  useEffect(() => {
    shownRepoPath.current = repoPath
    void reload()
  }, [repoPath, i18n.language, reload])

  return { worktrees, loading, reload }
}
