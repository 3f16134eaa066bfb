import { useCallback, useEffect, useRef } from 'react'
import { useTranslation } from 'react-i18next'
import type { BranchInfo } from '@/lib/branch-info'
import { shownError } from '@/lib/error-message'
import { invoke } from '@/lib/invoke'
import { ReplyGuard } from '@/lib/reply-guard'
import { showToast } from '@/lib/show-toast'
import { isolatedName } from '@/lib/visible-name'

/**
 * Switching to a branch by double-click; a remote branch becomes a tracking branch. After a
 * success `onSwitched` reloads, unless another repository has been selected meanwhile.
 */
export function useBranchSwitch(repositoryPath: string, onSwitched: () => void) {
  const { t } = useTranslation()
  const path = useRef(repositoryPath)
  const repositoryGuard = useRef(new ReplyGuard())

  useEffect(() => {
    path.current = repositoryPath
    repositoryGuard.current.invalidate()
  }, [repositoryPath])

  return useCallback(
    async (branch: BranchInfo) => {
      if (branch.is_current) return
      const sameRepository = repositoryGuard.current.current()
      try {
        await invoke('switch_branch', { targetPath: path.current, branchName: branch.name })
        const key = branch.is_local ? 'repo.switched_branch' : 'repo.checkout_remote_success'
        showToast.success(t(key, { name: isolatedName(branch.name) }))
        if (sameRepository()) onSwitched()
      } catch (error) {
        showToast.error(`ブランチの切り替えに失敗しました: ${shownError(error)}`)
      }
    },
    [t, onSwitched],
  )
}
