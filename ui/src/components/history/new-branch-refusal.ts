import type { TFunction } from 'i18next'
import type { BranchInfo } from '@/lib/branch-info'
import { isValidBranchName } from './is-valid-branch-name'

/**
 * Why the page refuses a new branch's (trimmed) name before asking git, or null to go ahead.
 * Only a local branch of that name blocks it: origin/main may become a local name.
 */
export function newBranchRefusal(name: string, branches: BranchInfo[], t: TFunction): string | null {
  if (name === '') return `${t('repo.branch_name')} is required`
  if (!isValidBranchName(name)) {
    return '無効なブランチ名です。空白や記号（~^:?*[\\]）、ハイフン始まりは使用できません。'
  }
  if (branches.some((branch) => branch.is_local && branch.name === name)) {
    return `ブランチ「${name}」は既に存在します。`
  }
  return null
}
