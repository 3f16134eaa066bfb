import { useCallback, useState } from 'react'
import { useTranslation } from 'react-i18next'
import type { BranchInfo } from '@/lib/branch-info'
import { shownError } from '@/lib/error-message'
import { invoke } from '@/lib/invoke'
import { replyWarning } from '@/lib/reply-warning'
import { showToast } from '@/lib/show-toast'
import { isolatedName } from '@/lib/visible-name'
import { newBranchRefusal } from './new-branch-refusal'

interface CreateBranchOptions {
  repoPath: string
  branches: BranchInfo[]
  onOpenChange: (open: boolean) => void
  onCreated: () => void
}

/** The create dialog's fields, which outlive a close, and the creation they start. */
export function useCreateBranch({ repoPath, branches, onOpenChange, onCreated }: CreateBranchOptions) {
  const { t } = useTranslation()
  const [name, setName] = useState('')
  const [startPoint, setStartPoint] = useState('')
  const [checkout, setCheckout] = useState(true)
  const [creating, setCreating] = useState(false)

  const create = useCallback(async () => {
    const branchName = name.trim()
    const refusal = newBranchRefusal(branchName, branches, t)
    if (refusal !== null) {
      showToast.error(refusal)
      return
    }
    setCreating(true)
    try {
      await invoke('create_branch', {
        targetPath: repoPath,
        branchName,
        startPoint: startPoint.trim() || null,
      })
      if (checkout) {
        // The branch exists either way; a failed switch leaves the user on the old branch.
        const switched = await invoke('switch_branch', { targetPath: repoPath, branchName }).catch(
          (error) => console.warn('ブランチの自動切り替えに失敗しました:', error),
        )
        // Switched, but git's post-checkout hook then failed: the user is told.
        const warning = replyWarning(switched)
        if (warning !== undefined)
          showToast.warning(
            t('repo.switched_with_warning', {
              name: isolatedName(branchName),
              error: isolatedName(warning),
            }),
          )
      }
      showToast.success(t('repo.branch_created'))
      setName('')
      setStartPoint('')
      setCheckout(true)
      onOpenChange(false)
      onCreated()
    } catch (error) {
      showToast.error(`ブランチ作成に失敗しました: ${shownError(error)}`)
    } finally {
      setCreating(false)
    }
  }, [name, startPoint, checkout, branches, repoPath, onOpenChange, onCreated, t])

  return { name, setName, startPoint, setStartPoint, checkout, setCheckout, creating, create }
}
