import { isValidBranchName } from '@/components/history/is-valid-branch-name'

/** What the create dialog holds when Create is pressed. */
export interface CreateWorktreeFields {
  branch: string
  base: string
  newBranch: boolean
}

export interface CreateWorktreeArgs {
  repoPath: string
  branch: string
  newBranch: boolean
  baseBranch: string | null
}

export type CreateWorktreeRequest =
  { refusal: 'worktree.branch_required' | 'worktree.branch_invalid' } | { args: CreateWorktreeArgs }

/**
 * Checks the branch name before anything is called and builds the `create_worktree` arguments.
 * The base is sent whatever the checkbox says; the native side checks it again.
 */
export function createWorktreeRequest(
  repoPath: string,
  fields: CreateWorktreeFields,
): CreateWorktreeRequest {
  const branch = fields.branch.trim()
  if (branch === '') return { refusal: 'worktree.branch_required' }
  if (!isValidBranchName(branch)) return { refusal: 'worktree.branch_invalid' }
  const base = fields.base.trim()
  return {
    args: { repoPath, branch, newBranch: fields.newBranch, baseBranch: base === '' ? null : base },
  }
}
