/**
 * The most of a program's output that the page shows, in UTF-16 units: what a toast holds
 * without growing past the window's height.
 */
export const SHOWN_OUTPUT_LIMIT = 1024

/**
 * A program's output as the page shows it: whole when short, else its end (where the reason
 * of a failure is), led by a note of how much was cut. Costs no more than copying the end.
 */
export function boundedOutput(text: string, limit = SHOWN_OUTPUT_LIMIT): string {
  if (text.length <= limit) return text
  let start = text.length - limit
  // Never begin with the second half of a surrogate pair.
  const unit = text.charCodeAt(start)
  if (unit >= 0xdc00 && unit <= 0xdfff) start += 1
  return `[${start} characters before this were cut]\n${text.slice(start)}`
}
