import { errorCode } from '@/lib/error-code'
import { shownError } from '@/lib/error-message'
import { invoke } from '@/lib/invoke'

export type RemovalOutcome =
  | { kind: 'removed' }
  | { kind: 'main-working-tree' }
  | { kind: 'kept' }
  | { kind: 'failed'; error: string }

/**
 * Removes a linked worktree. A worktree the native side calls dirty is removed with force only
 * when `confirmForce` agrees; the error's code decides, not the words of its message. A kept
 * worktree was refused as dirty, which the list may not show yet.
 */
export async function removeWorktree(
  repoPath: string,
  worktreePath: string,
  confirmForce: () => Promise<boolean>,
): Promise<RemovalOutcome> {
  let force = false
  for (;;) {
    if (worktreePath === repoPath) return { kind: 'main-working-tree' }
    try {
      await invoke('remove_worktree', { repoPath, worktreePath, force })
      return { kind: 'removed' }
    } catch (error) {
      if (force || errorCode(error) !== 'DirtyWorktree') {
        return { kind: 'failed', error: shownError(error) }
      }
      if (!(await confirmForce())) return { kind: 'kept' }
      force = true
    }
  }
}
