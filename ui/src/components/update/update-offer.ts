/** What `plugin:updater|check` answers when a newer version is offered. */
export interface UpdateOffer {
  rid: number
  currentVersion: string
  version: string
  date: string | null
  body: string | null
  rawJson: Record<string, unknown>
}

/** One message on the download channel, in the order the native side sends them. */
export type DownloadEvent =
  | { event: 'Started'; data: { contentLength?: number | null } }
  | { event: 'Progress'; data: { chunkLength: number } }
  | { event: 'Finished' }

/** Percent of the download done: 0 while the total is unknown, never above 100. */
export function downloadPercent(received: number, total: number): number {
  if (total <= 0) return 0
  return Math.min(100, Math.round((received * 100) / total))
}

/** The most of the release notes the dialog shows: longer notes would hold the page. */
export const MAX_SHOWN_NOTES = 64 * 1024
export const MAX_SHOWN_NOTE_LINES = 1000

/** The notes as the dialog shows them: at most 64 KiB characters and 1,000 lines, then "…". */
export function shownNotes(notes: string): string {
  let end = Math.min(notes.length, MAX_SHOWN_NOTES)
  let lines = 0
  for (let i = notes.indexOf('\n'); i !== -1 && i < end; i = notes.indexOf('\n', i + 1)) {
    if (++lines === MAX_SHOWN_NOTE_LINES) end = i + 1
  }
  if (end === notes.length) return notes
  // Never half of a surrogate pair.
  const last = notes.charCodeAt(end - 1)
  if (last >= 0xd800 && last <= 0xdbff) end -= 1
  return `${notes.slice(0, end)}…`
}
