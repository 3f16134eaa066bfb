import { defaultRangeExtractor, type Range } from '@tanstack/react-virtual'
import { type FocusEvent, useCallback, useRef, useState } from 'react'

/** The index of the virtual row around an element (rows carry `data-index`), else null. */
export function rowIndexOf(element: EventTarget | null): number | null {
  if (!(element instanceof Element)) return null
  const row = element.closest<HTMLElement>('[data-index]')
  return row ? Number(row.dataset.index) : null
}

/**
 * Keeps the row holding the keyboard focus in a virtual list's range while it is scrolled out of
 * view, so the focused element is not removed with it. `keep` puts another row in the range, one
 * that is about to take the focus.
 */
export function useKeptFocusRow() {
  const focusedIndex = useRef<number | null>(null)
  // A new extractor makes the list compute its range again, which a changed ref alone does not.
  const [arriving, setArriving] = useState<number | null>(null)
  const rangeExtractor = useCallback(
    (range: Range) => {
      const indexes = defaultRangeExtractor(range)
      const extra = [focusedIndex.current, arriving].filter(
        (index): index is number => index !== null && index < range.count && !indexes.includes(index),
      )
      return extra.length === 0 ? indexes : [...new Set([...indexes, ...extra])].sort((a, b) => a - b)
    },
    [arriving],
  )

  const onFocus = useCallback((event: FocusEvent<HTMLElement>) => {
    focusedIndex.current = rowIndexOf(event.target)
    setArriving(null)
  }, [])
  const onBlur = useCallback((event: FocusEvent<HTMLElement>) => {
    if (!event.currentTarget.contains(event.relatedTarget as Node | null)) focusedIndex.current = null
  }, [])
  const keep = useCallback((index: number) => setArriving(index), [])

  return { rangeExtractor, focusHandlers: { onFocus, onBlur }, keep }
}
