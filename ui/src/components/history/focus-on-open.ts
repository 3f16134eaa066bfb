import type { RefObject } from 'react'

/** For a dialog's `onOpenAutoFocus`: focus the given element instead of the first focusable one. */
export function focusOnOpen(target: RefObject<HTMLElement | null>) {
  return (event: Event) => {
    event.preventDefault()
    target.current?.focus()
  }
}
