import { boundedOutput } from '@/lib/bounded-output'

/**
 * What went wrong after the worktree was made, when the creation's reply says so (git's own
 * checkout hook failed, for one): the worktree exists, so this is a warning, not a failure.
 */
export function creationWarning(reply: unknown): string | undefined {
  if (typeof reply !== 'object' || reply === null) return undefined
  const warning = (reply as { warning?: unknown }).warning
  return typeof warning === 'string' ? boundedOutput(warning) : undefined
}
