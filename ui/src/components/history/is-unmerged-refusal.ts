/** The message the native side gives when it refuses to delete a branch that is not fully merged. */
export const BRANCH_NOT_FULLY_MERGED = 'Branch is not fully merged'

/**
 * Whether the deletion was refused because the branch is not fully merged. Decided from the
 * native side's own message: git's text beside it is in the user's language.
 */
export function isUnmergedRefusal(error: unknown): boolean {
  const details =
    typeof error === 'object' && error !== null ? (error as { details?: unknown }).details : undefined
  const message =
    typeof details === 'object' && details !== null ? (details as { message?: unknown }).message : ''
  return message === BRANCH_NOT_FULLY_MERGED
}
