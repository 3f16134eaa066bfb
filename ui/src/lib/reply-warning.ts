import { boundedOutput } from '@/lib/bounded-output'

/**
 * What went wrong after a command did what it was asked, when its reply says so (git's
 * post-checkout hook failed after a worktree was made or a branch switched to; a pull's
 * stashed changes came back with conflicts): a warning, not a failure.
 */
export function replyWarning(reply: unknown): string | undefined {
  if (typeof reply !== 'object' || reply === null) return undefined
  const warning = (reply as { warning?: unknown }).warning
  return typeof warning === 'string' ? boundedOutput(warning) : undefined
}
