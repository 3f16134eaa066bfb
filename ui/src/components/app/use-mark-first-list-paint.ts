import { useLayoutEffect } from 'react'

const markName = 'ostrel:repository-list-painted'

/**
 * Marks, once per page, the end of the first frame after the repository list's rows entered the
 * document: the start-up benchmark reads it as the list's first paint.
 */
export function useMarkFirstListPaint(hasRows: boolean) {
  useLayoutEffect(() => {
    if (!hasRows || performance.getEntriesByName(markName).length > 0) return
    requestAnimationFrame(() =>
      setTimeout(() => {
        if (performance.getEntriesByName(markName).length === 0) performance.mark(markName)
      }),
    )
  }, [hasRows])
}
