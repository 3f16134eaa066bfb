import { useCallback, useEffect, useRef, useState } from 'react'

const COPIED_MARK_MS = 2000

/**
 * Writes a text to the clipboard and keeps a "copied" mark for two seconds after each success;
 * a later copy restarts the two seconds. Resolves whether the write succeeded.
 */
export function useCopiedMark() {
  const [copied, setCopied] = useState(false)
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined)

  useEffect(() => () => clearTimeout(timer.current), [])

  const copy = useCallback(async (text: string) => {
    try {
      await navigator.clipboard.writeText(text)
    } catch {
      return false
    }
    setCopied(true)
    clearTimeout(timer.current)
    timer.current = setTimeout(() => setCopied(false), COPIED_MARK_MS)
    return true
  }, [])

  return { copied, copy }
}
