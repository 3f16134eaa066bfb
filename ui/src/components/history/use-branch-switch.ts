import { useCallback, useEffect, useRef } from 'react'
import { useTranslation } from 'react-i18next'
import type { BranchInfo } from '@/lib/branch-info'
import { shownError } from '@/lib/error-message'
import { invoke } from '@/lib/invoke'
import { ReplyGuard } from '@/lib/reply-guard'
import { replyWarning } from '@/lib/reply-warning'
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
        const reply = await invoke('switch_branch', {
          targetPath: path.current,
          branchName: branch.name,
        })
        const name = isolatedName(branch.name)
        // The switch happened, but git's post-checkout hook then failed.
        const warning = replyWarning(reply)
        const key = branch.is_local ? 'repo.switched_branch' : 'repo.checkout_remote_success'
        if (warning === undefined) showToast.success(t(key, { name }))
        else showToast.warning(t('repo.switched_with_warning', { name, error: isolatedName(warning) }))
        if (sameRepository()) onSwitched()
      } catch (error) {
        showToast.error(`ブランチの切り替えに失敗しました: ${shownError(error)}`)
      }
    },
    [t, onSwitched],
  )
}
