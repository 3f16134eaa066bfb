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
/** Combining marks kept on one character: real scripts stack two or three; a stack of
 * thousands is unreadable and takes the engine seconds to lay out. */
export const MAX_MARKS_PER_CHARACTER = 4
/** The most of the offered version the dialog shows; the full one stays in the offer. */
export const MAX_SHOWN_VERSION = 64

const excessMarks = new RegExp(`(\\p{M}{${MAX_MARKS_PER_CHARACTER}})\\p{M}+`, 'gu')

/** `text` without the combining marks beyond the first few on each character. */
export function withFewMarks(text: string): string {
  return text.replace(excessMarks, '$1')
}

/** `text` cut before UTF-16 unit `end` (never inside a surrogate pair) with "…" added. */
function cutWithEllipsis(text: string, end: number): string {
  if (end >= text.length) return text
  const last = text.charCodeAt(end - 1)
  if (last >= 0xd800 && last <= 0xdbff) end -= 1
  return `${text.slice(0, end)}…`
}

/** The notes as the dialog shows them: a few marks a character, at most 64 KiB characters
 * and 1,000 lines, then "…". */
export function shownNotes(notes: string): string {
  const text = withFewMarks(notes)
  let end = Math.min(text.length, MAX_SHOWN_NOTES)
  let lines = 0
  for (let i = text.indexOf('\n'); i !== -1 && i < end; i = text.indexOf('\n', i + 1)) {
    if (++lines === MAX_SHOWN_NOTE_LINES) end = i + 1
  }
  return cutWithEllipsis(text, end)
}

/** The offered version as the dialog shows it: at most 64 characters, then "…". */
export function shownVersion(version: string): string {
  return cutWithEllipsis(version, MAX_SHOWN_VERSION)
}
