import { type KeyboardEvent, useCallback, useLayoutEffect, useRef } from 'react'
import { rowIndexOf } from './use-kept-focus-row'

const CONTROLS = 'button, input, select, textarea, a[href], [tabindex]'

/** The row's controls that Tab can reach now (a row shows some only while it holds the focus). */
function reachableControls(row: Element): HTMLElement[] {
  const shown = (element: Element) => {
    for (let node: Element | null = element; node && node !== row; node = node.parentElement) {
      if (getComputedStyle(node).display === 'none') return false
    }
    return true
  }
  return [...row.querySelectorAll<HTMLElement>(CONTROLS)].filter(
    (control) => control.tabIndex >= 0 && !control.hasAttribute('disabled') && shown(control),
  )
}

interface TabAcrossRowsOptions {
  /** The element holding the rows; rows carry `data-index`. */
  list: HTMLElement | null
  count: number
  /** Off when the rows hold no control that Tab reaches. */
  enabled: boolean
  /** Puts a row in the rendered range before it takes the focus. */
  keep: (index: number) => void
}

/**
 * Tab and Shift+Tab between the rows of a virtual list as between rows that are all present: from
 * the last control of a row (the first, going back) to the first control of the next (previous)
 * row, which is drawn first when it is out of the rendered range. Focusing it scrolls it into view.
 */
export function useTabAcrossRows({ list, count, enabled, keep }: TabAcrossRowsOptions) {
  const pending = useRef<number | null>(null)

  useLayoutEffect(() => {
    if (pending.current === null || !list) return
    const row = list.querySelector(`[data-index="${pending.current}"]`)
    if (!row) return
    pending.current = null
    reachableControls(row)[0]?.focus()
  })

  return useCallback(
    (event: KeyboardEvent<HTMLElement>) => {
      if (!enabled || !list || event.key !== 'Tab' || event.altKey || event.ctrlKey || event.metaKey)
        return
      const index = rowIndexOf(event.target)
      if (index === null) return
      const step = event.shiftKey ? -1 : 1
      const next = index + step
      if (next < 0 || next >= count || list.querySelector(`[data-index="${next}"]`)) return
      const row = list.querySelector(`[data-index="${index}"]`)
      const controls = row ? reachableControls(row) : []
      if (controls.at(step > 0 ? -1 : 0) !== event.target) return
      event.preventDefault()
      pending.current = next
      keep(next)
    },
    [enabled, list, count, keep],
  )
}
