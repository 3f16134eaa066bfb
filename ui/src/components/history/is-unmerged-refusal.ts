/** Whether git refused to delete a branch because it is not fully merged (English or Japanese git). */
export function isUnmergedRefusal(error: unknown): boolean {
  const details =
    typeof error === 'object' && error !== null ? (error as { details?: unknown }).details : undefined
  const stderr =
    typeof details === 'object' && details !== null ? (details as { stderr?: unknown }).stderr : ''
  return (
    typeof stderr === 'string' &&
    (stderr.includes('not fully merged') || stderr.includes('マージされていません'))
  )
}
