import { useLayoutEffect, useState } from 'react'

/** The element's drawn width in px, followed as it changes; null until it is known. */
export function useElementWidth(element: HTMLElement | null): number | null {
  const [width, setWidth] = useState<number | null>(null)
  useLayoutEffect(() => {
    if (!element) return
    setWidth(element.getBoundingClientRect().width || null)
    const observer = new ResizeObserver(([entry]) => setWidth(entry.contentRect.width || null))
    observer.observe(element)
    return () => observer.disconnect()
  }, [element])
  return width
}
