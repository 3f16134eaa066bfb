import { useCallback, useEffect, useRef, useState } from 'react'
import { useTranslation } from 'react-i18next'
import { afterPaint } from '@/lib/after-paint'
import type { BranchInfo } from '@/lib/branch-info'
import { shownError } from '@/lib/error-message'
import { invoke } from '@/lib/invoke'
import { ReplyGuard } from '@/lib/reply-guard'
import { replyWarning } from '@/lib/reply-warning'
import { showToast } from '@/lib/show-toast'
import { isolatedName } from '@/lib/visible-name'

export type RemoteAction = 'fetch' | 'pull' | 'push'
export type OpenTarget = 'file_manager' | 'terminal'

const REMOTE_COMMANDS: Record<RemoteAction, string> = {
  fetch: 'git_fetch',
  pull: 'git_pull',
  push: 'git_push',
}

const OPEN_FAILED_KEYS: Record<OpenTarget, string> = {
  file_manager: 'main.open_in_finder_failed',
  terminal: 'main.open_in_terminal_failed',
}

/**
 * The requests of the repository header: its branch list, fetch/pull/push and the two open
 * buttons. Replies that belong to a repository no longer shown change nothing.
 */
export function useRepositoryHeader(repositoryPath: string, repositoryName: string) {
  const { t } = useTranslation()
  const [branches, setBranches] = useState<BranchInfo[]>([])
  const [busy, setBusy] = useState(false)
  const [refreshKey, setRefreshKey] = useState(0)
  const shownPath = useRef(repositoryPath)
  const shownName = useRef(repositoryName)
  shownName.current = repositoryName
  const repositoryGuard = useRef(new ReplyGuard())
  const branchGuard = useRef(new ReplyGuard())

  const loadBranches = useCallback(async (targetPath: string) => {
    const stillWanted = branchGuard.current.begin()
    try {
      // A newly selected repository's frame is drawn before the call holds the window.
      await afterPaint()
      const list = await invoke<BranchInfo[]>('list_branches', { targetPath })
      if (stillWanted()) setBranches(list)
    } catch (error) {
      console.error('Failed to load branches:', error)
    }
  }, [])

  useEffect(() => {
    shownPath.current = repositoryPath
    repositoryGuard.current.invalidate()
    void loadBranches(repositoryPath)
  }, [repositoryPath, loadBranches])

  // The history's own branch list is the newest: an older header reply must not replace it.
  const onBranchesLoaded = useCallback((list: BranchInfo[]) => {
    branchGuard.current.invalidate()
    setBranches(list)
  }, [])

  const runRemoteAction = useCallback(
    async (action: RemoteAction) => {
      const targetPath = shownPath.current
      // The outcome may be shown over another repository, selected meanwhile: it names its own.
      const name = isolatedName(shownName.current)
      const sameRepository = repositoryGuard.current.current()
      setBusy(true)
      try {
        await afterPaint()
        const reply = await invoke(REMOTE_COMMANDS[action], { targetPath })
        // Only a pull warns: its stashed changes came back with conflicts and stay in the stash.
        const warning = replyWarning(reply)
        if (warning === undefined) showToast.success(t(`main.${action}_completed`, { name }))
        else showToast.warning(t('main.pull_completed_with_warning', { name, error: isolatedName(warning) }))
        // After a move to another repository the outcome reloads nothing of the one now shown.
        if (sameRepository()) {
          setRefreshKey((key) => key + 1)
          void loadBranches(targetPath)
        }
      } catch (error) {
        showToast.error(t(`main.${action}_failed`, { name, error: shownError(error) }))
        // A push cut short may have been taken, or have moved the remote-tracking branch
        // before it failed: the ahead and behind counts are read again.
        if (action === 'push' && sameRepository()) void loadBranches(targetPath)
      } finally {
        setBusy(false)
      }
    },
    [t, loadBranches],
  )

  const openIn = useCallback(
    async (target: OpenTarget) => {
      try {
        await invoke(`open_in_${target}`, { path: shownPath.current })
      } catch (error) {
        showToast.error(t(OPEN_FAILED_KEYS[target], { error: shownError(error) }))
      }
    },
    [t],
  )

  const currentBranch = branches.find((branch) => branch.is_current) ?? null
  return { currentBranch, busy, refreshKey, onBranchesLoaded, runRemoteAction, openIn }
}
