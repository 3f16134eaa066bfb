import { type FocusEvent, type RefObject, useCallback, useEffect, useLayoutEffect, useRef } from 'react'

const focusIsNowhere = () => document.activeElement === null || document.activeElement === document.body

/**
 * While `busy`, the covered part of the view is inert (the caller sets `inert={busy}` on it and
 * hands it `focusTracking`), and the keyboard focus it held moves to `overlay`. Afterwards the
 * focus returns to where it was, unless the user has put it somewhere else meanwhile (the sidebar
 * stays usable).
 */
export function useInertWhileBusy(busy: boolean, overlay: RefObject<HTMLElement | null>) {
  // The element inside the covered part that has or last had the focus. A browser may drop the
  // focus of an element the moment it turns disabled or inert, before any effect can see it.
  const lastFocused = useRef<HTMLElement | null>(null)
  const focusBefore = useRef<HTMLElement | null>(null)

  const onFocus = useCallback((event: FocusEvent<HTMLElement>) => {
    lastFocused.current = event.target
  }, [])
  const onBlur = useCallback((event: FocusEvent<HTMLElement>) => {
    const next = event.relatedTarget as Node | null
    if (next !== null && !event.currentTarget.contains(next)) lastFocused.current = null
  }, [])

  useLayoutEffect(() => {
    if (!busy) return
    const held = lastFocused.current
    if (held === null || !(held === document.activeElement || focusIsNowhere())) return
    focusBefore.current = held
    overlay.current?.focus()
  }, [busy, overlay])

  useEffect(() => {
    if (busy) return
    const back = focusBefore.current
    focusBefore.current = null
    if (back?.isConnected && focusIsNowhere()) back.focus()
  }, [busy])

  return { onFocus, onBlur }
}
